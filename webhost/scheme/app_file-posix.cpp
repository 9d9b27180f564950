#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "webhost/scheme/app_file.h"

namespace mvcef {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

LoadResult LoadFile(const std::string& path, MemoryStream& stream) {
  stream.Clear();
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  if (native.empty()) return LoadResult::kNotFound;
  // Non-blocking, so that a pipe at the path cannot hold the request; it is refused below.
  Fd fd(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // A name longer than the file system takes names no file there.
  if (fd.get() < 0)
    return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? LoadResult::kNotFound : LoadResult::kFailed;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return LoadResult::kFailed;
  if (!S_ISREG(st.st_mode)) return LoadResult::kNotFound;
  // Special files that report no size (as under /proc) are read on to their end.
  return ReadWhole(static_cast<std::uint64_t>(st.st_size), stream, [&](std::uint8_t* into, std::size_t room) {
    for (;;) {
      ssize_t n = ::read(fd.get(), into, room);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long long>(n);
    }
  });
}

}  // namespace mvcef
