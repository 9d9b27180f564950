#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "webhost/scheme/app_file.h"

namespace mvcef {

ServedFile::Result ServedFile::OpenNative(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  // Non-blocking, so that a pipe at the path cannot hold the request; it is refused below.
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  path_ = native;
  // A name longer than the file system takes names no file there.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? kNotFound : kFailed;
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Close();
    return kFailed;
  }
  if (!S_ISREG(st.st_mode)) {
    Close();
    return kNotFound;
  }
  version_.size = static_cast<std::uint64_t>(st.st_size);
  version_.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  version_.device = static_cast<std::uint64_t>(st.st_dev);
  version_.file = static_cast<std::uint64_t>(st.st_ino);
  return kOpened;
}

bool ServedFile::Current(Version& version) const {
  // The open file's own state, and the file its name names now (deleted, or another put there).
  struct stat st {};
  struct stat named {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return false;
  if (::stat(path_.c_str(), &named) != 0) named.st_ino = 0;
  version.device = static_cast<std::uint64_t>(named.st_dev);
  version.file = named.st_ino == st.st_ino && named.st_dev == st.st_dev ? static_cast<std::uint64_t>(st.st_ino) : 0;
  version.size = static_cast<std::uint64_t>(st.st_size);
  version.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

long long ServedFile::ReadNative(std::uint64_t offset, void* into, std::size_t count) {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(handle_), into, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long long>(n);
  }
}

void ServedFile::CloseNative() { ::close(static_cast<int>(handle_)); }

}  // namespace mvcef
