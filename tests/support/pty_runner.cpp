/*
 * Forks a child onto a new pseudo-terminal, then alternates between answering its prompts and
 * collecting its output until the terminal closes or the deadline passes. Steps are used up
 * strictly in order, and the collected output is both the result and the text searched for
 * prompts. Either way out of the loop leads to the same close and wait, so the child is reaped.
 */
#include "tests/support/pty_runner.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/program_runner.h"

namespace testing_support {

PtyResult RunInPty(const PtyRun& run) {
  std::filesystem::path exe =
      run.program.find('/') == std::string::npos ? BinDir() / run.program : std::filesystem::path(run.program);
  std::vector<std::string> argStore{exe.string()};
  argStore.insert(argStore.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  // These pointers lead into argStore, which must therefore be complete before this loop and stay
  // unchanged until execv.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // _exit keeps the forked copy from running the test process's exit handlers or flushing its
    // buffers; a failed chdir or exec shows up as exit code 127.
    if (!run.workDir.empty() && chdir(run.workDir.c_str()) != 0) _exit(127);
    for (const auto& [k, v] : run.env) setenv(k.c_str(), v.c_str(), 1);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }

  PtyResult result;
  std::size_t step = 0;
  std::size_t searchFrom = 0;  // each step waits for output that came after the previous answer
  auto deadline = std::chrono::steady_clock::now() + run.timeout;
  char buf[4096];
  for (;;) {
    while (step < run.steps.size() && result.output.find(run.steps[step].waitFor, searchFrom) != std::string::npos) {
      const std::string& text = run.steps[step].type;
      if (write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) break;
      // If "Name? " (6 characters) was answered, the search resumes at 6, so a second step waiting
      // for "Name? " needs the prompt to be shown again.
      searchFrom = result.output.size();
      ++step;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that ran out of time returns 0 and goes round again, leaving the kill to the deadline
    // check above.
    if (ready <= 0) continue;
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      result.output.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;  // EIO: the child has gone and closed its side
    }
  }
  close(master);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = !result.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
