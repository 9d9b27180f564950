/*
 * Run starts a program with its three standard streams on pipes, feeds it the input, collects both
 * outputs and returns them with the exit code. One poll loop serves all three pipes, so neither
 * side can stall on a full pipe that the other is not emptying. The loop lasts until both outputs
 * have ended, and only then is the child waited for. Failure to create the pipes or start the
 * program is thrown; a failing program is reported through its exit code.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/program_runner.h"

extern char** environ;

namespace testing_support {

namespace {

std::vector<std::string> BuildEnvironment(const ProgramRun& run) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    // The split is at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
    // Entries without one are dropped.
    auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Removal comes before the additions, so a name listed in both ends up set.
  for (const auto& name : run.unsetEnv) merged.erase(name);
  for (const auto& [k, v] : run.env) merged[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : merged) out.push_back(k + "=" + v);
  return out;
}

}  // namespace

ProgramResult Run(const ProgramRun& run) {
  std::filesystem::path exe = ProgramPath(run.program);
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The child keeps just the duplicates on 0, 1 and 2. If it still held the write end of its own
  // input, it would never see that input end.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  if (!run.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workDir.c_str());

  std::vector<std::string> argStore{exe.string()};
  argStore.insert(argStore.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  // These pointers refer into argStore, which must not change until the spawn is done; envp
  // depends on envStore in the same way.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = BuildEnvironment(run);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends, otherwise its own copies of the write ends would keep
  // the reads below from reaching end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    throw std::runtime_error("cannot start " + exe.string() + ": " + std::strerror(rc));
  }

  ProgramResult result;
  std::size_t written = 0;
  int inFd = in[1];
  if (run.input.empty()) {
    // With nothing to send, closing at once gives the child an immediate end of input.
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write of a large input could stop here while the child waits for its own output
    // to be read.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  bool outOpen = true, errOpen = true;
  char buf[65536];
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    int outIdx = -1, errIdx = -1, inIdx = -1;
    if (outOpen) {
      fds[n] = {out[0], POLLIN, 0};
      outIdx = n++;
    }
    if (errOpen) {
      fds[n] = {err[0], POLLIN, 0};
      errIdx = n++;
    }
    if (inFd >= 0) {
      fds[n] = {inFd, POLLOUT, 0};
      inIdx = n++;
    }
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int idx, int fd, std::string& dest, bool& open) {
      // A hangup counts as readable, because the end of a stream may be signalled without POLLIN.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0)
        dest.append(buf, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR)
        open = false;
    };
    drain(outIdx, out[0], result.out, outOpen);
    drain(errIdx, err[0], result.err, errOpen);
    if (inIdx >= 0 && fds[inIdx].revents) {
      ssize_t w =
          (fds[inIdx].revents & POLLOUT) ? write(inFd, run.input.data() + written, run.input.size() - written) : -1;
      if (w > 0) written += static_cast<std::size_t>(w);
      if (w < 0 && errno != EAGAIN && errno != EINTR) written = run.input.size();
      if (written >= run.input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit status and is reported as -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
