#include <windows.h>

#include <algorithm>
#include <new>

#include "webhost/scheme/app_file.h"

namespace mvcef {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// URLs, and so the paths made from them, are UTF-8.
std::wstring WidePath(const std::string& path) {
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), size);
  return wide;
}

}  // namespace

LoadResult LoadFile(const std::string& path, MemoryStream& stream) {
  stream.Clear();
  std::wstring wide = WidePath(path);
  if (wide.empty()) return LoadResult::kNotFound;
  // A folder cannot be opened as a file (Windows answers "access denied"): it is not found.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
                   error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH ||
                   error == ERROR_FILENAME_EXCED_RANGE
               ? LoadResult::kNotFound
               : LoadResult::kFailed;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return LoadResult::kNotFound;
  // Others may go on reading, writing or replacing the file while it is served.
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_FILENAME_EXCED_RANGE
               ? LoadResult::kNotFound
               : LoadResult::kFailed;
  }
  // Devices and pipes (NUL, CON, \\.\pipe\...) are not files to serve.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return LoadResult::kNotFound;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return LoadResult::kFailed;
  return ReadWhole(static_cast<std::uint64_t>(size.QuadPart), stream, [&](std::uint8_t* into, std::size_t room) {
    DWORD got = 0;
    if (!ReadFile(file.get(), into, static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30)), &got, nullptr))
      return -1LL;
    return static_cast<long long>(got);
  });
}

}  // namespace mvcef
