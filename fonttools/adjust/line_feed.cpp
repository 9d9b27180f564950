#include "fonttools/adjust/line_feed.h"

#include <cmath>
#include <cstdlib>

#include "fonttools/format/pen_commands.h"
#include "fonttools/format/rounding.h"

namespace adjust {

namespace {

constexpr int kLongestStep = 127;  // the largest signed 8-bit displacement

double Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }

}  // namespace

VerticalMove LineFeedMove(std::span<const std::uint8_t> shape) {
  VerticalMove move;
  double scale = 1;
  const std::size_t n = shape.size();
  // An operand past the last byte contributes nothing.
  for (std::size_t i = 0; i < n; ++i) {
    switch (shape[i]) {
      case chr::kDivideScale:
        if (++i < n) {
          if (shape[i] == 0) {
            move.dividesByZero = true;
            return move;
          }
          scale /= shape[i];
        }
        break;
      case chr::kMultiplyScale:
        if (++i < n) scale *= shape[i];
        break;
      case chr::kDisplacement:  // only its vertical part counts
        i += 2;
        if (i < n) move.y += Signed(shape[i]) * scale;
        break;
      case chr::kDisplacementList:  // up to the first pair without vertical move
        for (;;) {
          i += 2;
          if (i >= n) break;
          double d = Signed(shape[i]);
          move.y += d * scale;
          if (d == 0) break;
        }
        break;
      default: break;  // vector bytes and other commands: no vertical sum, no operands skipped
    }
  }
  return move;
}

std::vector<std::uint8_t> LineFeedShape(int t) {
  auto byte = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
  if (std::abs(t) < kLongestStep) return {chr::kPenUp, chr::kDisplacement, 0, byte(t), chr::kEndOfShape};
  std::vector<std::uint8_t> shape{chr::kPenUp};
  const int sign = t < 0 ? -1 : 1;
  const int k = std::abs(t) / kLongestStep;
  const int rest = std::abs(t) - kLongestStep * k;
  for (int step = 0; step < k; ++step) shape.insert(shape.end(), {chr::kDisplacement, 0, byte(sign * kLongestStep)});
  shape.insert(shape.end(),
               {chr::kDisplacement, 0, byte(sign * rest), chr::kEndOfShape});  // written even when rest is 0
  return shape;
}

LineFeedResult RebuildLineFeed(std::vector<std::uint8_t>& shape, double v) {
  VerticalMove move = LineFeedMove(shape);
  if (move.dividesByZero) return LineFeedResult::kDividesByZero;
  double t = chr::RoundHalfEven(move.y * (v + 1));
  if (!(std::fabs(t) < 32768)) return LineFeedResult::kTooFar;
  shape = LineFeedShape(static_cast<int>(t));
  return LineFeedResult::kRebuilt;
}

}  // namespace adjust
