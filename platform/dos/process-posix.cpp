/*
 * Starts a child program by its path, waits for it and turns its wait status into a ChildEnd, and
 * tests whether a path can be run. An empty ChildEnd, without exit code and with signal 0, stands
 * for a child that could not be started or waited for.
 */
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos/file_io.h"
#include "platform/dos/process.h"
#include "platform/os/os.h"

extern char** environ;

namespace dos {

ChildEnd RunChild(const std::string& path, const std::vector<std::string>& args) {
  std::string native = NativePath(path);
  std::vector<std::string> store{native};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of store, so store must not change until the child is
  // spawned.
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, native.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal handled by this process can interrupt the wait; only other errors give up.
    if (errno != EINTR) return {};
  }
  if (WIFSIGNALED(status)) return {.exitCode = std::nullopt, .signal = WTERMSIG(status)};
  if (!WIFEXITED(status)) return {};
  return {.exitCode = WEXITSTATUS(status)};
}

std::string ExecutableDir() { return os::ExecutableFolder(); }

std::string ProgramFileName(const std::string& program) { return program; }

bool IsRunnable(const std::string& path) {
  struct stat st {};
  std::string native = NativePath(path);
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.c_str(), X_OK) == 0;
}

}  // namespace dos
