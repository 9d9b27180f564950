#include <unistd.h>

#include <cerrno>

#include "platform/dos/console.h"

namespace dos {

namespace {
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nobody is reading the console any more; the tool's work goes on
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}
}  // namespace

void PrepareStdStreams() {}

Console& StdConsole() {
  static TextConsole console(
      stdin, [](std::string_view text) { WriteAll(STDOUT_FILENO, text); },
      ConsoleOptions{.ansi = ::isatty(STDOUT_FILENO) == 1, .echoInput = ::isatty(STDIN_FILENO) != 1});
  return console;
}

}  // namespace dos
