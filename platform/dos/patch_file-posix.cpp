#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/file_io.h"
#include "platform/dos/patch_file.h"
#include "platform/dos/runtime_error.h"

namespace dos {

std::optional<PatchFile> PatchFile::TryOpen(const std::string& path) {
  int fd = ::open(NativePath(path).c_str(), O_RDWR);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return PatchFile(fd, path);
}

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
  if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) throw RuntimeError(kWriteError, name_);
}

void PatchFile::Close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw RuntimeError(kWriteError, name_);
}

}  // namespace dos
