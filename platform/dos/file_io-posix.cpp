#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos/file_io.h"
#include "platform/dos/runtime_error.h"

namespace dos {

std::string NativePath(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

namespace {
// DOS tells a missing file (2) from a missing folder (3).
int OpenError(const std::string& native, int err, bool forWriting) {
  int code = ErrorFromErrno(err, forWriting);
  if (err == ENOENT && !forWriting) {
    auto slash = native.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st{};
      if (::stat(native.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) code = kPathNotFound;
    }
  }
  return code;
}
}  // namespace

std::FILE* OpenNativeFile(const std::string& path, bool forWriting, const std::string& reportName) {
  std::string native = NativePath(path);
  std::FILE* file = std::fopen(native.c_str(), forWriting ? "wb" : "rb");
  if (!file) throw RuntimeError(OpenError(native, errno, forWriting), reportName);
  if (!forWriting) {
    // Opening a folder for reading succeeds on POSIX; DOS refuses it.
    struct stat st{};
    if (::fstat(::fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::fclose(file);
      throw RuntimeError(kAccessDenied, reportName);
    }
  }
  return file;
}

void SyncNativeFile(std::FILE* file, const std::string& name) {
  if (::fsync(::fileno(file)) != 0 && errno != EINVAL) throw RuntimeError(kWriteError, name);
}

void StartWriteback(std::FILE* file, std::uint64_t offset, std::uint64_t length) {
  // Only a hint: the data goes to the disk in the background; Sync() still waits for all of it.
  if (std::fflush(file) == 0) {
    ::sync_file_range(::fileno(file), static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  }
}

std::string MakeTempSibling(const std::string& target, std::FILE** file) {
  std::string native = NativePath(target);
  std::string pattern = native + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw RuntimeError(ErrorFromErrno(errno, true), target);
  // mkstemp makes the file private; the finished file gets the usual permissions.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  *file = ::fdopen(fd, "wb");
  if (!*file) {
    ::close(fd);
    ::unlink(pattern.c_str());
    throw RuntimeError(kWriteError, target);
  }
  return pattern;
}

void ReplaceFile(const std::string& source, const std::string& target) {
  std::string from = NativePath(source);
  std::string to = NativePath(target);
  if (::rename(from.c_str(), to.c_str()) != 0) throw RuntimeError(ErrorFromErrno(errno, true), target);
  // Make the new directory entry durable too.
  auto slash = to.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool RemoveFile(const std::string& path) { return ::unlink(NativePath(path).c_str()) == 0; }

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace dos
