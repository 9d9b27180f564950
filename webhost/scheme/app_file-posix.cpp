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
  return kOpened;
}

bool ServedFile::Current(Version& version) const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return false;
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
