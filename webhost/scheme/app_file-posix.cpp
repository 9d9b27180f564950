#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "webhost/scheme/app_file.h"

namespace mvcef {

void StreamBufferRelease::operator()(std::uint8_t* p) const {
  if (mapped > 0) {
    ::munmap(p, mapped);
  } else {
    delete[] p;
  }
}

MemoryStream::Buffer MemoryStream::Allocate(std::size_t size) {
  // A big file lands in fresh memory, and touching it page by page costs more than reading the
  // file: large buffers ask for huge pages and have them backed before the read.
  constexpr std::size_t kLarge = 2u << 20;
  if (size >= kLarge) {
    const std::size_t mapped = (size + kLarge - 1) / kLarge * kLarge;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, mapped, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
      ::madvise(p, mapped, MADV_POPULATE_WRITE);  // older kernels refuse it; the pages then come on use
#endif
      return Buffer(static_cast<std::uint8_t*>(p), StreamBufferRelease{mapped});
    }
  }
  // Not value-initialised: every byte is about to be overwritten by the file.
  return Buffer(new std::uint8_t[size == 0 ? 1 : size], StreamBufferRelease{});
}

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
  if (fd.get() < 0) return errno == ENOENT || errno == ENOTDIR ? LoadResult::kNotFound : LoadResult::kFailed;
  struct stat st{};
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
