/*
 * Opens an existing disk file for patching and reads or writes it at explicit offsets through
 * Win32 calls. TryOpen reports a refusal as an OpenFailure instead of throwing, and hands a good
 * handle to a PatchFile, which from then on owns it. ReadAt, WriteAt, Sync and Close throw
 * RuntimeError with the name that was given to TryOpen. The handle is kept as an integer in fd_;
 * moving from an object or calling Close sets it back to kClosed.
 */
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/dos/file_io.h"
#include "platform/dos/patch_file.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/win32_text.h"

namespace dos {

namespace {
HANDLE AsHandle(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }
constexpr std::intptr_t kClosed = -1;

// Splits a 64-bit offset into the two 32-bit halves that ReadFile and WriteFile take: 0x100000005
// gives Offset 5 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}
}  // namespace

namespace {

OpenFailure FailureFromWindows(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return OpenFailure::kNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE: return OpenFailure::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return OpenFailure::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return OpenFailure::kInUse;
    default: return OpenFailure::kOther;
  }
}

}  // namespace

std::optional<PatchFile> PatchFile::TryOpen(const std::string& path, OpenFailure* why) {
  auto fail = [&](OpenFailure failure) -> std::optional<PatchFile> {
    if (why) *why = failure;
    return std::nullopt;
  };
  const std::wstring wide = WideFromAnsi(NativePath(path));
  // A folder cannot be opened without backup semantics, and would be reported as access denied.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  // When the attributes cannot be read, control goes on to CreateFileW, whose error then gives the
  // reason.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return fail(OpenFailure::kNotRegularFile);
  }
  // Readers may share the font; nobody else may write it while we patch it.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(FailureFromWindows(GetLastError()));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // No PatchFile owns the handle yet, so this path has to close it itself.
    CloseHandle(handle);
    return fail(OpenFailure::kNotRegularFile);
  }
  return PatchFile(reinterpret_cast<std::intptr_t>(handle), path);
}

// fd_ already holds -1 from its initializer in the header, so the assignment finds nothing to
// close here.
PatchFile::PatchFile(PatchFile&& other) noexcept { *this = std::move(other); }

PatchFile& PatchFile::operator=(PatchFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ != kClosed) CloseHandle(AsHandle(fd_));
  // The source is left closed, so its destructor does not close the handle a second time.
  fd_ = std::exchange(other.fd_, kClosed);
  name_ = std::move(other.name_);
  return *this;
}

PatchFile::~PatchFile() {
  // A failing close goes unreported here; a caller that needs to know calls Close first.
  if (fd_ != kClosed) CloseHandle(AsHandle(fd_));
}

std::size_t PatchFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) {
  std::size_t done = 0;
  while (done < dest.size()) {
    OVERLAPPED at = At(offset + done);
    // A length is a 32-bit DWORD, so larger spans go in steps of at most 1 GiB: 2.5 GiB takes
    // passes of 1, 1 and 0.5.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(dest.size() - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(AsHandle(fd_), dest.data() + done, chunk, &got, &at)) {
      // With an explicit offset, a read starting at or past the end fails with this code; it ends
      // the loop like a read of zero bytes, and the count so far is returned.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      throw RuntimeError(kReadError, name_);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void PatchFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    // Zero bytes written counts as a failure, since the loop would otherwise repeat the same chunk
    // forever.
    if (!WriteFile(AsHandle(fd_), bytes.data() + done, chunk, &put, &at) || put == 0) {
      throw RuntimeError(kWriteError, name_);
    }
    done += put;
  }
}

void PatchFile::Sync() {
  if (fd_ != kClosed && !FlushFileBuffers(AsHandle(fd_))) throw RuntimeError(kWriteError, name_);
}

void PatchFile::Close() {
  if (fd_ == kClosed) return;
  // fd_ is cleared before the close, so if this throws, the destructor does not try the same
  // handle again.
  HANDLE handle = AsHandle(std::exchange(fd_, kClosed));
  if (!CloseHandle(handle)) throw RuntimeError(kWriteError, name_);
}

}  // namespace dos
