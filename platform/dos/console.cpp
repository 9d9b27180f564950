/*
 * Turns text, cursor moves and clears into one buffered stream, and can play such a stream back as
 * screen calls. Each output step updates column_ and row_ together with the bytes, because without
 * a terminal GotoXY works out its line breaks and blanks from them. The sink gets the buffer when
 * it reaches the threshold, around a line read, on Flush and at destruction.
 */
#include "platform/dos/console.h"

#include <algorithm>
#include <cctype>

namespace dos {

namespace {
constexpr std::size_t kFlushThreshold = 1 << 16;
}

TextConsole::TextConsole(std::FILE* in, Sink out, ConsoleOptions options)
    : in_(in), out_(std::move(out)), options_(options) {
  buffer_.reserve(kFlushThreshold + 256);
}

// Pending output still goes to the sink here, so whatever the sink refers to must outlive the
// console.
TextConsole::~TextConsole() { Flush(); }

void TextConsole::Track(std::string_view text) {
  auto lastBreak = text.find_last_of("\n\r");
  if (lastBreak == std::string_view::npos) {
    column_ += static_cast<int>(text.size());
    return;
  }
  row_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (row_ > kScreenRows) row_ = kScreenRows;  // the screen scrolls
  // LF and CR both return to column 1, but only LF moves down. After "x\ny" the last break is at
  // index 1 of 3 characters, so the column is 1 + 3 - 1 - 1 = 2.
  column_ = 1 + static_cast<int>(text.size() - lastBreak - 1);
}

void TextConsole::Write(std::string_view text) {
  buffer_.append(text);
  Track(text);
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void TextConsole::ClearScreen() {
  if (options_.ansi) {
    buffer_.append("\x1b[2J\x1b[H");
  } else if (column_ > 1) {
    buffer_.push_back('\n');
  }
  column_ = 1;
  row_ = 1;
}

void TextConsole::GotoXY(int column, int row) {
  column = std::clamp(column, 1, kScreenColumns);
  row = std::clamp(row, 1, kScreenRows);
  if (options_.ansi) {
    buffer_.append("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  } else {
    // A move of several rows still gives a single line break, and none when the line is empty.
    // From column 4 to column 2 on the same row, the line ends, column_ becomes 1 and one blank is
    // added; without that reset the blank count would be negative.
    if (row != row_ || column < column_) {
      if (column_ > 1) buffer_.push_back('\n');
      column_ = 1;
    }
    buffer_.append(static_cast<std::size_t>(column - column_), ' ');
  }
  column_ = column;
  row_ = row;
}

bool TextConsole::ReadLine(std::string& line, std::size_t maxLength) {
  // The prompt must be visible before the read blocks.
  Flush();
  line.clear();
  bool got = false;
  bool lineBreak = false;
  int c;
  while ((c = std::fgetc(in_)) != EOF) {
    got = true;
    if (c == '\n') {
      lineBreak = true;
      break;
    }
    if (line.size() < maxLength + 1) line.push_back(static_cast<char>(c));  // +1: a CR before LF
  }
  // The CR goes before the cut. With maxLength 8, "FONTNAME" and its CR are held as nine
  // characters and lose just the CR, while "FONTNAME-LONGER" is held as "FONTNAME-" and cut to
  // eight.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > maxLength) line.resize(maxLength);
  if (options_.echoInput) buffer_.append(line);
  // The user's Enter moves to the next row; a terminal's own echo shows it. The end of the input
  // (Ctrl-D) echoes nothing there, so the line is ended here, or the next text would stand on
  // the prompt's line.
  if (options_.echoInput || !options_.ansi || !lineBreak) buffer_.push_back('\n');
  row_ = std::min(row_ + 1, kScreenRows);
  column_ = 1;
  Flush();
  return got;
}

void PlayOnScreen(std::string_view output, ScreenCalls& screen) {
  while (!output.empty()) {
    auto esc = output.find('\x1b');
    if (esc != 0) screen.Text(output.substr(0, esc));
    if (esc == std::string_view::npos) return;
    output.remove_prefix(esc + 1);
    // Only the ESC is dropped; what follows it is played as text.
    if (output.empty() || output[0] != '[') continue;
    // CSI: parameters (digits and ";") up to the final letter.
    std::size_t end = 1;
    while (end < output.size() && (std::isdigit(static_cast<unsigned char>(output[end])) || output[end] == ';')) ++end;
    // An unfinished sequence is not kept for the next call, so output must not be split inside
    // one. TextConsole appends each of its own sequences whole before it can flush.
    if (end == output.size()) return;
    const std::string_view params = output.substr(1, end - 1);
    const char command = output[end];
    output.remove_prefix(end + 1);
    if (command == 'J' && params == "2") {
      screen.ClearScreen();
    } else if (command == 'H') {
      int row = 1, column = 1;
      auto semicolon = params.find(';');
      auto number = [](std::string_view digits) {
        int value = 0;
        for (char c : digits) {
          // Tested before the next digit is added, so the value cannot overflow: four digits pass,
          // a fifth makes the result 1.
          if (c < '0' || c > '9' || value > 999) return 1;
          value = value * 10 + (c - '0');
        }
        return value == 0 ? 1 : value;
      };
      if (!params.empty()) row = number(params.substr(0, semicolon));
      if (semicolon != std::string_view::npos) column = number(params.substr(semicolon + 1));
      screen.MoveTo(column, row);
    }
  }
}

void TextConsole::Flush() {
  if (buffer_.empty()) return;
  out_(buffer_);
  buffer_.clear();
}

}  // namespace dos
