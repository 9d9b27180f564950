#pragma once
// An 80 x 25 character screen that replays what a program sent to its terminal: text, CR, LF,
// backspace, and the cursor sequences the DOS console uses (clear screen, cursor to row;column).
// Tests read it back row by row to check where things were written.

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class VirtualScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  VirtualScreen();
  void Feed(std::string_view output);
  // Row r (from 1) with trailing blanks removed.
  std::string Row(int r) const;
  int cursorColumn() const { return column_ + 1; }
  int cursorRow() const { return row_ + 1; }
  // The whole screen, one trimmed row per line, for failure messages.
  std::string Dump() const;

 private:
  void Put(char c);
  void LineFeed();
  void Escape(std::string_view params, char command);

  std::vector<std::string> cells_;
  int column_ = 0;
  int row_ = 0;
};

}  // namespace testing_support
