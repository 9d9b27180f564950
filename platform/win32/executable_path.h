#pragma once
// Windows only: the full path of this process's executable, however long it is.

#include <windows.h>

#include <string>

namespace win32 {

inline std::wstring ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);  // cut off: try again with more room
  }
}

}  // namespace win32
