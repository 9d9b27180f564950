/*
 * Provides the same desktop services on Windows, where the system calls take and return UTF-16
 * while callers use UTF-8. Text is therefore converted on each way in and out, and folders are
 * returned with a final separator where this code adds one. Buffers come from the ordinary heap at
 * every size.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_native.h"
#include "platform/os/os.h"

namespace desktop {

namespace {
// The web host's texts are UTF-8; Windows takes UTF-16.
std::wstring Wide(const std::string& text) {
  // The conversion call rejects a length of 0, so empty text is answered first.
  if (text.empty()) return {};
  // The first call only measures. As the length is given explicitly, no terminating null is
  // counted or written.
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::wstring WithSeparator(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder.push_back(L'\\');
  return folder;
}
}  // namespace

void WriteDebugOutput(const std::string& line) { OutputDebugStringW(Wide(line).c_str()); }

void WriteMessageBox(const std::string& text) {
  // No owner window: the box is centred on the screen, and the process waits for OK.
  MessageBoxW(nullptr, Wide(text).c_str(), L"MorviaWebHost",
              MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND);
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  // 0 means failure, and a value above MAX_PATH is the size that would have been needed; the
  // buffer holds no usable path in either case.
  if (n == 0 || n > MAX_PATH) return {};
  // GetTempPathW may answer with 8.3 short names (C:\Users\ADMINI~1\...): the long form is the
  // folder's real name.
  std::wstring path(buffer, n);
  DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (size > 0) {
    std::wstring longPath(size, L'\0');
    DWORD got = GetLongPathNameW(path.c_str(), longPath.data(), size);
    // The measured size includes the terminating null but the copied length does not, so success
    // is smaller than size. Otherwise the short path is kept.
    if (got > 0 && got < size) path.assign(longPath.data(), got);
  }
  return Utf8(WithSeparator(path));
}

std::string OwnExecutableFolder() { return Utf8(os::ExecutableFolder()); }

std::vector<std::string> OwnProcessArguments() {
  std::vector<std::string> args;
  for (const std::wstring& arg : os::ProcessArguments()) args.push_back(Utf8(arg));
  return args;
}

void BufferRelease::operator()(std::uint8_t* p) const { delete[] p; }

// A size of 0 allocates one byte.
Buffer AllocateBuffer(std::size_t size) { return Buffer(new std::uint8_t[size == 0 ? 1 : size], BufferRelease{}); }

}  // namespace desktop
