/*
 * Opens an existing regular file for reading and writing in place, and reads or writes blocks at
 * given offsets through one owned descriptor. TryOpen reports failure as a reason, while later
 * operations throw RuntimeError with the name the caller gave. A negative descriptor means closed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/file_io.h"
#include "platform/dos/patch_file.h"
#include "platform/dos/runtime_error.h"

namespace dos {

namespace {

OpenFailure FailureFromErrno(int err) {
  switch (err) {
    case ENOENT: return OpenFailure::kNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return OpenFailure::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return OpenFailure::kAccessDenied;
    case EISDIR:
    case ENXIO:
    case ENODEV: return OpenFailure::kNotRegularFile;
    default: return OpenFailure::kOther;
  }
}

}  // namespace

std::optional<PatchFile> PatchFile::TryOpen(const std::string& path, OpenFailure* why) {
  const std::string native = NativePath(path);
  auto fail = [&](OpenFailure failure) -> std::optional<PatchFile> {
    if (why) *why = failure;
    return std::nullopt;
  };
  // Looked at before opening: opening a device may act on it, and a FIFO would wait for a writer.
  struct stat st {};
  // A failing stat is not reported here; the open below fails too and supplies the errno.
  if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(OpenFailure::kNotRegularFile);
  // O_NONBLOCK: should a FIFO take the name after the look, the open still does not wait.
  int fd = ::open(native.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    OpenFailure failure = FailureFromErrno(errno);
    // As DOS tells them apart: no such file (2), or no such folder on the way (3).
    const auto slash = native.find_last_of('/');
    // ENOENT fits both cases, so the folder is looked up: "a/f" without "a" becomes kPathNotFound,
    // while "f" or "/f" stays kNotFound.
    if (failure == OpenFailure::kNotFound && slash != std::string::npos && slash > 0 &&
        ::stat(native.substr(0, slash).c_str(), &st) != 0) {
      failure = OpenFailure::kPathNotFound;
    }
    return fail(failure);
  }
  // Checks the descriptor itself, since the name may have changed hands after the first look.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(OpenFailure::kNotRegularFile);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return PatchFile(fd, path);
}

// Relies on fd_ being negative already, because the assignment closes any descriptor it finds.
PatchFile::PatchFile(PatchFile&& other) noexcept { *this = std::move(other); }

PatchFile& PatchFile::operator=(PatchFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  fd_ = std::exchange(other.fd_, -1);
  name_ = std::move(other.name_);
  return *this;
}

PatchFile::~PatchFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops over short reads; a count below dest.size() means the file ended.
std::size_t PatchFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) {
  std::size_t done = 0;
  while (done < dest.size()) {
    ssize_t n = ::pread(fd_, dest.data() + done, dest.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError(kReadError, name_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void PatchFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError(kWriteError, name_);
    }
    done += static_cast<std::size_t>(n);
  }
}

void PatchFile::Sync() {
  // EINVAL means the file does not support fsync, which is tolerated.
  if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) throw RuntimeError(kWriteError, name_);
}

void PatchFile::Close() {
  if (fd_ < 0) return;
  // Cleared before closing, so the destructor does not close the number again after a throw.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw RuntimeError(kWriteError, name_);
}

}  // namespace dos
