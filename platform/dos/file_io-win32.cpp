#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h names its own ReplaceFile as a macro; ours is meant here.
#undef ReplaceFile

#include <cstdio>
#include <string>

#include "platform/dos/file_io.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/win32_text.h"

namespace dos {

// Windows takes "\" and "/" alike; the DOS spelling stays as it is.
std::string NativePath(std::string_view path) { return std::string(path); }

int ErrorFromWindows(unsigned long error, bool forWriting) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return forWriting ? kPathNotFound : kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return kAccessDenied;
    default: return forWriting ? kWriteError : kReadError;
  }
}

namespace {
// A C stream over a handle the file functions opened; the stream owns the handle from here on.
std::FILE* StreamOf(HANDLE handle, bool forWriting) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), forWriting ? _O_BINARY : _O_BINARY | _O_RDONLY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, forWriting ? "wb" : "rb");
  if (!file) _close(fd);
  return file;
}
}  // namespace

std::FILE* OpenNativeFile(const std::string& path, bool forWriting, const std::string& reportName) {
  std::wstring wide = WideFromAnsi(NativePath(path));
  // Others may read a font while we read it, as DOS's share modes allowed.
  HANDLE handle = CreateFileW(wide.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                              FILE_SHARE_READ | (forWriting ? 0 : FILE_SHARE_WRITE), nullptr,
                              forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw RuntimeError(ErrorFromWindows(GetLastError(), forWriting), reportName);
  std::FILE* file = StreamOf(handle, forWriting);
  if (!file) throw RuntimeError(forWriting ? kWriteError : kReadError, reportName);
  return file;
}

void SyncNativeFile(std::FILE* file, const std::string& name) {
  if (std::fflush(file) != 0) throw RuntimeError(kWriteError, name);
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) throw RuntimeError(kWriteError, name);
}

void StartWriteback(std::FILE*, std::uint64_t, std::uint64_t) {
  // Windows has no hint to start writing back early; FlushFileBuffers at the end writes it all.
}

std::string MakeTempSibling(const std::string& target, std::FILE** file) {
  std::string native = NativePath(target);
  // A name of our own beside the target; CREATE_NEW never takes over a file someone else made.
  for (unsigned attempt = 0;; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%lx%04x", GetCurrentProcessId(), attempt);
    std::string candidate = native + suffix;
    HANDLE handle = CreateFileW(WideFromAnsi(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 0xffff) continue;
      throw RuntimeError(ErrorFromWindows(error, true), target);
    }
    *file = StreamOf(handle, true);
    if (!*file) {
      DeleteFileW(WideFromAnsi(candidate).c_str());
      throw RuntimeError(kWriteError, target);
    }
    return candidate;
  }
}

void ReplaceFile(const std::string& source, const std::string& target) {
  // One step that replaces an existing target, and returns only once the move is on the disk.
  if (!MoveFileExW(WideFromAnsi(NativePath(source)).c_str(), WideFromAnsi(NativePath(target)).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw RuntimeError(ErrorFromWindows(GetLastError(), true), target);
  }
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WideFromAnsi(NativePath(path)).c_str()) != 0; }

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WideFromAnsi(NativePath(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace dos
