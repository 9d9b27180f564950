#pragma once
// The DOS text console: 80 x 25 cells, columns and rows counted from 1.
//
// On a terminal, cursor moves and clearing are ANSI sequences. When the output is not a terminal
// (a pipe or a file), no escape sequence is written: a move to another row ends the current line,
// a move to the right on the same row pads with blanks, so scripted runs read like the screen.
// Output is buffered; it is flushed before every line read and on Flush().

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace dos {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

class Console {
 public:
  virtual ~Console() = default;
  virtual void ClearScreen() = 0;
  // Places the cursor at (column, row), both from 1.
  virtual void GotoXY(int column, int row) = 0;
  virtual void Write(std::string_view text) = 0;
  void WriteLine(std::string_view text) {
    Write(text);
    Write("\n");
  }
  // True when the cursor stands in column 1: nothing written since the last line break.
  virtual bool AtLineStart() const = 0;
  // Ends the current line unless nothing stands on it yet, so what follows starts on a line of
  // its own (a refusal, a report, the shell's prompt after the program).
  void EndLine() {
    if (!AtLineStart()) Write("\n");
  }
  // Reads one line of input and keeps its first maxLength characters; the rest of that line is
  // dropped. The line break (LF or CR LF) is not part of the line. Returns false, with an empty
  // line, when the input is exhausted. Afterwards the cursor is at the start of a new line, also
  // when the input ended without a line break (Ctrl-D on a terminal echoes none).
  virtual bool ReadLine(std::string& line, std::size_t maxLength) = 0;
  virtual void Flush() = 0;
};

struct ConsoleOptions {
  bool ansi = false;       // output is a terminal: use escape sequences
  bool echoInput = false;  // input is not a terminal: show what was read, as a user would see it typed
};

// The console over a C input stream and an output sink. Portable; the platform files pick the
// options for the process's own standard streams.
class TextConsole : public Console {
 public:
  using Sink = std::function<void(std::string_view)>;
  TextConsole(std::FILE* in, Sink out, ConsoleOptions options);
  ~TextConsole() override;

  void ClearScreen() override;
  void GotoXY(int column, int row) override;
  void Write(std::string_view text) override;
  bool ReadLine(std::string& line, std::size_t maxLength) override;
  void Flush() override;
  bool AtLineStart() const override { return column_ == 1; }

  int column() const { return column_; }
  int row() const { return row_; }

 private:
  void Track(std::string_view text);

  std::FILE* in_;
  Sink out_;
  ConsoleOptions options_;
  std::string buffer_;
  int column_ = 1;
  int row_ = 1;
};

// What a console that takes calls instead of escape sequences (a Windows console without
// virtual-terminal support) must do for the text console's output.
class ScreenCalls {
 public:
  virtual ~ScreenCalls() = default;
  virtual void Text(std::string_view text) = 0;
  virtual void ClearScreen() = 0;  // and the cursor to (1, 1)
  virtual void MoveTo(int column, int row) = 0;
};

// Plays the text console's output on such a console: the clear and cursor sequences become calls,
// everything else is text. A sequence the text console does not write is dropped.
void PlayOnScreen(std::string_view output, ScreenCalls& screen);

// The process's console on standard input and output.
Console& StdConsole();

// Readies the standard streams for the tools: bytes pass them unchanged (on Windows the C runtime
// would otherwise turn "\n" into CR LF and stop reading at Ctrl-Z). Called by RunProgram.
void PrepareStdStreams();

}  // namespace dos
