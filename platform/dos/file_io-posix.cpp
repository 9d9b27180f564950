#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <string>

#include "platform/dos/file_io.h"
#include "platform/dos/file_io_native.h"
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
      struct stat st {};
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
    struct stat st {};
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

bool SeekNativeFile(std::FILE* file, std::uint64_t offset) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

void StartWriteback(std::FILE* file, std::uint64_t offset, std::uint64_t length) {
  // Only a hint: the data goes to the disk in the background; Sync() still waits for all of it.
  if (std::fflush(file) == 0) {
    ::sync_file_range(::fileno(file), static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  }
}

namespace {

// ---- Temporary files removed on interrupt, termination and hang-up ----
//
// A run holds at most a few temporary files at once. Their names are kept where a signal handler
// may read them: written before the slot is marked used, cleared after it is marked free.
constexpr int kWatchSlots = 8;
struct WatchedTemp {
  volatile std::sig_atomic_t used = 0;
  int fd = -1;
  char path[PATH_MAX] = {};
};
WatchedTemp watched[kWatchSlots];
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTempsAndDie(int signal) {
  for (WatchedTemp& w : watched) {
    if (w.used) ::unlink(w.path);
  }
  // Die of the signal as the process would have without us, so callers see why it ended.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void InstallCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // nohup and friends: the run is meant to survive it
    struct sigaction action {};
    action.sa_handler = RemoveTempsAndDie;
    ::sigemptyset(&action.sa_mask);
    for (int other : kCleanupSignals) ::sigaddset(&action.sa_mask, other);
    ::sigaction(sig, &action, nullptr);
  }
}

// Blocks the cleanup signals while the watch list changes hands with the file system.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t block;
    ::sigemptyset(&block);
    for (int sig : kCleanupSignals) ::sigaddset(&block, sig);
    ::sigprocmask(SIG_BLOCK, &block, &old_);
  }
  ~CleanupSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

void Watch(const std::string& path, int fd) {
  InstallCleanupHandlers();
  CleanupSignalsBlocked blocked;
  for (WatchedTemp& w : watched) {
    if (w.used || path.size() >= sizeof w.path) continue;
    std::memcpy(w.path, path.c_str(), path.size() + 1);
    w.fd = fd;
    w.used = 1;
    return;
  }
  // No room: the file is still removed on every ordinary end, and taken over by the next run.
}

void Unwatch(int fd) {
  for (WatchedTemp& w : watched) {
    if (w.used && w.fd == fd) {
      w.used = 0;
      w.fd = -1;
    }
  }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
  std::string current = NativePath(path);
  // As many hops as the system itself follows; a loop is left for the open to report.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return current;
    link.resize(static_cast<std::size_t>(n));
    current = link.starts_with('/') ? link : FolderOf(current) + "/" + link;
  }
  return current;
}

TargetKind KindOfTarget(const std::string& path) {
  struct stat st {};
  if (::stat(NativePath(path).c_str(), &st) != 0) return TargetKind::kMissing;
  if (S_ISREG(st.st_mode)) return TargetKind::kRegular;
  if (S_ISDIR(st.st_mode)) return TargetKind::kFolder;
  return TargetKind::kDevice;
}

std::FILE* CreateHeldFile(const std::string& temp, const std::string& target, std::intptr_t* held) {
  const std::string native = NativePath(temp);
  struct stat targetSt {};
  const bool targetExists = ::stat(NativePath(target).c_str(), &targetSt) == 0;
  // A run that holds the file may rename it away between our open and our lock: then the name
  // is free again, and we start over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat st {};
    // Only a regular file of ours is ever taken over: never a link, a folder or a device someone
    // put under the name.
    if (::lstat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw RuntimeError(kAccessDenied, temp);
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw RuntimeError(errno == ELOOP ? kAccessDenied : ErrorFromErrno(errno, true), temp);
    auto fail = [&](int code) {
      ::close(fd);
      throw RuntimeError(code, temp);
    };
    if (::fstat(fd, &st) != 0) fail(kWriteError);
    if (!S_ISREG(st.st_mode)) fail(kAccessDenied);
    // Emptying the target as our temporary file would destroy what we are about to rewrite.
    if (targetExists && SameFile(st, targetSt)) fail(kAccessDenied);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) fail(errno == EWOULDBLOCK ? kSharingViolation : kWriteError);
    struct stat now {};
    if (::lstat(native.c_str(), &now) != 0 || !SameFile(now, st)) {
      ::close(fd);
      continue;
    }
    // A file left by a run that ended (killed, or a power cut) is ours now.
    if (::ftruncate(fd, 0) != 0) fail(ErrorFromErrno(errno, true));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Watch(native, fd);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
      Unwatch(fd);
      ::unlink(native.c_str());
      fail(kWriteError);
    }
    *held = fd;
    return file;
  }
  throw RuntimeError(kSharingViolation, temp);
}

void RenameHeldFile(std::intptr_t held, const std::string& temp, const std::string& target,
                    const std::string& reportName) {
  const int fd = static_cast<int>(held);
  const std::string from = NativePath(temp);
  const std::string to = NativePath(target);
  struct stat st {};
  if (::stat(to.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw RuntimeError(kAccessDenied, reportName);
    // What the user set on the file stays. Owner first: changing it may clear the set-id bits,
    // which the mode then puts back. A process may not give a file away: then it keeps ours,
    // and the group is tried alone (a member may set it).
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    (void)::fchmod(fd, st.st_mode & 07777);
  }
  {
    // An interrupt now must not remove what the rename has already put under the target's name
    // (or another run's new temporary file under ours).
    CleanupSignalsBlocked blocked;
    if (::rename(from.c_str(), to.c_str()) != 0) throw RuntimeError(ErrorFromErrno(errno, true), reportName);
    Unwatch(fd);
  }
  // Make the new directory entry durable too.
  int dir = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void RemoveHeldFile(std::intptr_t held, const std::string& temp) {
  CleanupSignalsBlocked blocked;
  // Removed while still held: once closed, the name could already be another run's file.
  ::unlink(NativePath(temp).c_str());
  Unwatch(static_cast<int>(held));
}

}  // namespace dos
