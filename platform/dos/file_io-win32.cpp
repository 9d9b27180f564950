#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "platform/dos/file_io.h"
#include "platform/dos/file_io_native.h"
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

bool SeekNativeFile(std::FILE* file, std::uint64_t offset) {
  // A pipe does not refuse a seek on Windows: only a disk file counts as seekable.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) return false;
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

void StartWriteback(std::FILE*, std::uint64_t, std::uint64_t) {
  // Windows has no hint to start writing back early; FlushFileBuffers at the end writes it all.
}

namespace {

HANDLE HandleOf(std::intptr_t held) { return reinterpret_cast<HANDLE>(held); }

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

// Opens `path` only to look at it (no access, shared with everyone); INVALID_HANDLE_VALUE when absent.
HANDLE OpenToLook(const std::string& path, DWORD flags = 0) {
  return CreateFileW(WideFromAnsi(NativePath(path)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

bool MarkForDeletion(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

// ---- Temporary files removed when the console is interrupted or closed ----
constexpr int kWatchSlots = 8;
std::atomic<void*> watched[kWatchSlots] = {};

BOOL WINAPI RemoveTempsOnBreak(DWORD) {
  // Marked for deletion, the files go when the ending process closes them.
  for (auto& w : watched) {
    if (void* handle = w.load()) MarkForDeletion(static_cast<HANDLE>(handle), true);
  }
  return FALSE;  // the default handler ends the process
}

void Watch(HANDLE handle) {
  static const bool handlerSet = SetConsoleCtrlHandler(RemoveTempsOnBreak, TRUE) != 0;
  (void)handlerSet;
  for (auto& w : watched) {
    void* expected = nullptr;
    if (w.compare_exchange_strong(expected, handle)) return;
  }
}

void Unwatch(std::intptr_t held) {
  for (auto& w : watched) {
    void* expected = HandleOf(held);
    w.compare_exchange_strong(expected, nullptr);
  }
}

}  // namespace

std::string ResolveLinks(const std::string& path) { return NativePath(path); }

TargetKind KindOfTarget(const std::string& path) {
  HANDLE handle = OpenToLook(path);
  if (handle == INVALID_HANDLE_VALUE) return TargetKind::kMissing;
  TargetKind kind = TargetKind::kRegular;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    kind = TargetKind::kDevice;  // NUL, CON, a pipe
  } else if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    kind = TargetKind::kFolder;
  }
  CloseHandle(handle);
  return kind;
}

std::FILE* CreateHeldFile(const std::string& temp, const std::string& target, std::intptr_t* held) {
  std::wstring wide = WideFromAnsi(NativePath(temp));
  // Only a plain file of ours is ever taken over, never the target itself or a link someone put there.
  if (HANDLE existing = OpenToLook(temp, FILE_FLAG_OPEN_REPARSE_POINT); existing != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    bool ours = GetFileType(existing) == FILE_TYPE_DISK && GetFileInformationByHandle(existing, &info) &&
                !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    if (ours) {
      HANDLE targetHandle = OpenToLook(target);
      if (targetHandle != INVALID_HANDLE_VALUE) {
        ours = !SameFile(existing, targetHandle);
        CloseHandle(targetHandle);
      }
    }
    CloseHandle(existing);
    if (!ours) throw RuntimeError(kAccessDenied, temp);
  }
  // Shared with no one: a second run's open fails with a sharing violation for as long as we hold
  // it. DELETE access lets us rename or remove it through this very handle.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    throw RuntimeError(error == ERROR_SHARING_VIOLATION ? kSharingViolation : ErrorFromWindows(error, true), temp);
  }
  // A file left by a run that ended is ours now: emptied.
  if (!SetEndOfFile(handle)) {
    CloseHandle(handle);
    throw RuntimeError(kWriteError, temp);
  }
  Watch(handle);
  std::FILE* file = StreamOf(handle, true);
  if (!file) {
    Unwatch(reinterpret_cast<std::intptr_t>(handle));
    throw RuntimeError(kWriteError, temp);
  }
  *held = reinterpret_cast<std::intptr_t>(handle);
  return file;
}

void RenameHeldFile(std::intptr_t held, const std::string& temp, const std::string& target,
                    const std::string& reportName) {
  (void)temp;
  if (const TargetKind kind = KindOfTarget(target); kind != TargetKind::kMissing && kind != TargetKind::kRegular) {
    throw RuntimeError(kAccessDenied, reportName);
  }
  // Renamed through our own handle, so no other run can take the name between our close and the move.
  std::wstring to = WideFromAnsi(NativePath(target));
  DWORD full = GetFullPathNameW(to.c_str(), 0, nullptr, nullptr);
  std::wstring absolute(full, L'\0');
  full = GetFullPathNameW(to.c_str(), full, absolute.data(), nullptr);
  absolute.resize(full);
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + (absolute.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(absolute.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, absolute.c_str(), (absolute.size() + 1) * sizeof(wchar_t));
  if (!SetFileInformationByHandle(HandleOf(held), FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) {
    throw RuntimeError(ErrorFromWindows(GetLastError(), true), reportName);
  }
  Unwatch(held);
  FlushFileBuffers(HandleOf(held));
}

void RemoveHeldFile(std::intptr_t held, const std::string& temp) {
  // Removed as the handle closes: until then no other run can open the name.
  if (!MarkForDeletion(HandleOf(held), true)) DeleteFileW(WideFromAnsi(NativePath(temp)).c_str());
  Unwatch(held);
}

}  // namespace dos
