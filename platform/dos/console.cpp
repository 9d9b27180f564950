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
  for (char c : text) {
    if (c == '\n') {
      ++row_;
      column_ = 1;
    } else if (c == '\r') {
      column_ = 1;
    } else {
      ++column_;
    }
  }
  if (row_ > kScreenRows) row_ = kScreenRows;  // the screen scrolls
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
