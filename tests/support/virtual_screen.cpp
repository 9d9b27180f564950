/*
 * Replays terminal output into a grid of fixed-width rows with a zero-based cursor. Feed sorts the
 * input: sequences that begin with ESC [ go to Escape, printable bytes to Put, and a few control
 * characters move the cursor directly. Line feeds and wrapped text share LineFeed, which scrolls
 * at the bottom so that row_ stays inside the grid.
 */
#include "tests/support/virtual_screen.h"

#include <algorithm>
#include <cstdlib>

namespace testing_support {

VirtualScreen::VirtualScreen() : cells_(kRows, std::string(kColumns, ' ')) {}

void VirtualScreen::LineFeed() {
  if (row_ < kRows - 1) {
    ++row_;
  } else {
    cells_.erase(cells_.begin());
    cells_.emplace_back(kColumns, ' ');
  }
}

void VirtualScreen::Put(char c) {
  // Wrapping is delayed: the 80th character leaves column_ at 80, and only the 81st moves to the
  // next row. A full row followed by CR LF thus advances one row, not two.
  if (column_ >= kColumns) {
    column_ = 0;
    LineFeed();
  }
  cells_[row_][column_++] = c;
}

void VirtualScreen::Escape(std::string_view params, char command) {
  std::vector<int> values;
  std::size_t start = 0;
  // The "<=" makes empty parameters yield one 0, and "5;" yield 5 and 0.
  while (start <= params.size()) {
    auto end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    values.push_back(end > start ? std::atoi(std::string(params.substr(start, end - start)).c_str()) : 0);
    start = end + 1;
  }
  // Missing or zero parameters count as 1, so a bare "H" goes to the top left, and "12;40" sets
  // row_ to 11 and column_ to 39.
  auto value = [&](std::size_t i) { return i < values.size() && values[i] > 0 ? values[i] : 1; };
  switch (command) {
    case 'H':
    case 'f':
      row_ = std::clamp(value(0), 1, kRows) - 1;
      column_ = std::clamp(value(1), 1, kColumns) - 1;
      break;
    case 'J':
      if (!values.empty() && values[0] == 2) {
        for (auto& row : cells_) row.assign(kColumns, ' ');
      }
      break;
    // column_ can be 80 after a full row; nothing is erased then.
    case 'K': std::fill(cells_[row_].begin() + std::min(column_, kColumns), cells_[row_].end(), ' '); break;
    default: break;  // colours and the like do not move anything
  }
}

void VirtualScreen::Feed(std::string_view output) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    char c = output[i];
    if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < output.size() && !(output[j] >= '@' && output[j] <= '~')) ++j;
      // A sequence has to arrive whole within one call, as no partial state is kept for the next.
      if (j == output.size()) break;
      Escape(output.substr(i + 2, j - i - 2), output[j]);
      i = j;
    } else if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      LineFeed();
    } else if (c == '\b') {
      if (column_ > 0) --column_;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      Put(c);
    }
  }
}

std::string VirtualScreen::Row(int r) const {
  std::string row = cells_.at(static_cast<std::size_t>(r - 1));
  // On a blank row the search gives npos, and npos + 1 wraps to 0, which erases the whole string.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

std::string VirtualScreen::Dump() const {
  std::string dump;
  for (int r = 1; r <= kRows; ++r) dump += Row(r) + "\n";
  return dump;
}

}  // namespace testing_support
