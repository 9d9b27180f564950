#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/dos/console.h"

namespace dos {

namespace {

void WriteAll(HANDLE out, std::string_view text) {
  while (!text.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(out, text.data(), chunk, &written, nullptr) || written == 0) {
      return;  // nobody is reading the console any more; the tool's work goes on
    }
    text.remove_prefix(written);
  }
}

// A console window without virtual-terminal support: the text console's sequences become console
// calls. The 80 x 25 screen is the top of the visible window.
class WindowsScreen : public ScreenCalls {
 public:
  explicit WindowsScreen(HANDLE out) : out_(out) {}
  void Text(std::string_view text) override { WriteAll(out_, text); }
  void ClearScreen() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    const SHORT top = info.srWindow.Top;
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.srWindow.Bottom - top + 1);
    COORD origin{0, top};
    DWORD done = 0;
    FillConsoleOutputCharacterA(out_, ' ', cells, origin, &done);
    FillConsoleOutputAttribute(out_, info.wAttributes, cells, origin, &done);
    SetConsoleCursorPosition(out_, origin);
  }
  void MoveTo(int column, int row) override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    SetConsoleCursorPosition(out_,
                             COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(info.srWindow.Top + row - 1)});
  }

 private:
  HANDLE out_;
};

struct StdStreams {
  HANDLE out;
  bool outIsConsole = false;
  bool virtualTerminal = false;
  bool inIsConsole = false;
};

StdStreams SetUpStdStreams() {
  PrepareStdStreams();
  StdStreams streams;
  streams.out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  streams.outIsConsole = GetConsoleMode(streams.out, &mode) != 0;
  if (streams.outIsConsole) {
    streams.virtualTerminal =
        SetConsoleMode(streams.out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  streams.inIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  return streams;
}

}  // namespace

void PrepareStdStreams() {
  // Bytes pass as they are, as on DOS: no CR LF translation and no Ctrl-Z end of input in the C
  // runtime; line ends are the text console's business.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

Console& StdConsole() {
  static const StdStreams streams = SetUpStdStreams();
  static TextConsole console(
      stdin,
      [](std::string_view text) {
        if (streams.outIsConsole && !streams.virtualTerminal) {
          WindowsScreen screen(streams.out);
          PlayOnScreen(text, screen);
        } else {
          WriteAll(streams.out, text);
        }
      },
      ConsoleOptions{.ansi = streams.outIsConsole, .echoInput = !streams.inIsConsole});
  return console;
}

}  // namespace dos
