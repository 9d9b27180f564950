#pragma once
// FNTLINE's change to a font: the line-feed character (charCode 10) is the pen's move from one
// text line to the next. Its total vertical move is worked out, scaled, and written anew as a
// short canonical shape of displacements; everything else in the old shape is dropped.

#include <cstdint>
#include <span>
#include <vector>

namespace adjust {

// The total vertical move of a line-feed shape: the vertical parts of commands 8 and 9, under the
// scale set by commands 3 and 4. Other bytes add nothing.
struct VerticalMove {
  double y = 0;
  bool dividesByZero = false;  // a "divide scale" by 0 was met
};
VerticalMove LineFeedMove(std::span<const std::uint8_t> shape);

// The canonical shape moving the pen by `t` units vertically: pen up, then displacements of at
// most 127 units each, then the end byte. |t| must be below 32768.
std::vector<std::uint8_t> LineFeedShape(int t);

enum class LineFeedResult { kRebuilt, kDividesByZero, kTooFar };

// Rebuilds a line-feed shape for the line spacing scaled by (1 + v). On anything but kRebuilt the
// shape is left as it was.
LineFeedResult RebuildLineFeed(std::vector<std::uint8_t>& shape, double v);

}  // namespace adjust
