#include "platform/dos/console.h"

#include <algorithm>

namespace dos {

namespace {
constexpr std::size_t kFlushThreshold = 1 << 16;
}

TextConsole::TextConsole(std::FILE* in, Sink out, ConsoleOptions options)
    : in_(in), out_(std::move(out)), options_(options) {
  buffer_.reserve(kFlushThreshold + 256);
}

TextConsole::~TextConsole() { Flush(); }

void TextConsole::Track(std::string_view text) {
  auto lastBreak = text.find_last_of("\n\r");
  if (lastBreak == std::string_view::npos) {
    column_ += static_cast<int>(text.size());
    return;
  }
  row_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (row_ > kScreenRows) row_ = kScreenRows;  // the screen scrolls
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
  Flush();
  line.clear();
  bool got = false;
  int c;
  while ((c = std::fgetc(in_)) != EOF) {
    got = true;
    if (c == '\n') break;
    if (line.size() < maxLength + 1) line.push_back(static_cast<char>(c));  // +1: a CR before LF
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > maxLength) line.resize(maxLength);
  if (options_.echoInput) buffer_.append(line);
  // The user's Enter (or the end of the input) moves to the next row.
  if (options_.echoInput || !options_.ansi) buffer_.push_back('\n');
  row_ = std::min(row_ + 1, kScreenRows);
  column_ = 1;
  Flush();
  return got;
}

void TextConsole::Flush() {
  if (buffer_.empty()) return;
  out_(buffer_);
  buffer_.clear();
}

}  // namespace dos
