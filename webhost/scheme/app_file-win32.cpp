#include <windows.h>

#include <algorithm>

#include "webhost/scheme/app_file.h"

namespace mvcef {

namespace {

// URLs, and so the paths made from them, are UTF-8.
std::wstring WidePath(const std::string& path) {
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), size);
  return wide;
}

bool NotThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH ||
         error == ERROR_FILENAME_EXCED_RANGE;
}

// 100 ns steps since 1601 as nanoseconds since 1970.
std::int64_t UnixNs(LARGE_INTEGER time) { return (time.QuadPart - 116444736000000000LL) * 100; }

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

ServedFile::Result ServedFile::OpenNative(const std::string& path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return kNotFound;
  path_ = path;
  // A folder cannot be opened as a file (Windows answers "access denied"): it is not found.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return NotThere(GetLastError()) ? kNotFound : kFailed;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kNotFound;
  // Others may go on reading, writing or replacing the file while it is served.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return NotThere(GetLastError()) ? kNotFound : kFailed;
  handle_ = reinterpret_cast<std::intptr_t>(file);
  // Devices and pipes (NUL, CON, \\.\pipe\...) are not files to serve.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    Close();
    return kNotFound;
  }
  if (!Current(version_)) {
    Close();
    return kFailed;
  }
  return kOpened;
}

bool ServedFile::Current(Version& version) const {
  LARGE_INTEGER size{};
  FILE_BASIC_INFO info{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileSizeEx(Native(handle_), &size) ||
      !GetFileInformationByHandleEx(Native(handle_), FileBasicInfo, &info, sizeof info) ||
      !GetFileInformationByHandleEx(Native(handle_), FileStandardInfo, &standard, sizeof standard))
    return false;
  // A file deleted while open is marked for deletion, or (where deletion is immediate) its name is
  // gone. Nothing can be renamed over a file that is open here.
  WIN32_FILE_ATTRIBUTE_DATA named{};
  version.file =
      standard.DeletePending || !GetFileAttributesExW(WidePath(path_).c_str(), GetFileExInfoStandard, &named) ? 1 : 0;
  version.size = static_cast<std::uint64_t>(size.QuadPart);
  version.modifiedNs = UnixNs(info.LastWriteTime);
  return true;
}

long long ServedFile::ReadNative(std::uint64_t offset, void* into, std::size_t count) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(Native(handle_), into, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &got, &at))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return static_cast<long long>(got);
}

void ServedFile::CloseNative() { CloseHandle(Native(handle_)); }

}  // namespace mvcef
