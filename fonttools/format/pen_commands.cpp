#include "fonttools/format/pen_commands.h"

#include <cmath>
#include <numbers>

namespace chr {

namespace {
constexpr double kDx[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
constexpr double kQuarterPi = std::numbers::pi / 4;  // one octant
}  // namespace

double DirectionDx(int direction) { return kDx[direction & 15]; }
// The dy row is the dx row shifted by four directions.
double DirectionDy(int direction) { return kDx[(direction + 12) & 15]; }

Octants DecodeOctants(std::uint8_t octantByte) {
  return {.clockwise = (octantByte & 0x80) != 0, .start = (octantByte >> 4) & 7, .count = octantByte & 7};
}

std::uint8_t EncodeOctants(const Octants& octants) {
  return static_cast<std::uint8_t>((octants.clockwise ? 0x80 : 0) | ((octants.start & 7) << 4) |
                                   (octants.count & 7));
}

int EndOctant(const Octants& octants) {
  return octants.clockwise ? (octants.start - octants.count + 8) % 8 : (octants.start + octants.count) % 8;
}

ArcAngles OctantArcAngles(std::uint8_t octantByte) {
  Octants o = DecodeOctants(octantByte);
  return {o.start * kQuarterPi, EndOctant(o) * kQuarterPi};
}

ArcAngles FractionalArcAngles(std::uint8_t startOffset, std::uint8_t endOffset, std::uint8_t octantByte) {
  Octants o = DecodeOctants(octantByte);
  const double q = kQuarterPi;
  const double e = EndOctant(o) * q;
  ArcAngles a;
  if (!o.clockwise) {
    a.start = o.start * q + startOffset * q / 256;
    a.end = endOffset != 0 ? e + endOffset * q / 256 - q : e;
  } else {
    a.start = o.start * q - startOffset * q / 256;
    a.end = endOffset != 0 ? e - endOffset * q / 256 + q : e;
  }
  return a;
}

double ArcXChange(double radius, const ArcAngles& angles) {
  return radius * (std::cos(angles.end) - std::cos(angles.start));
}

}  // namespace chr
