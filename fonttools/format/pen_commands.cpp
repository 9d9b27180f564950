/*
 * Unpacks the octant byte of the arc commands and turns it into start and end angles, from which
 * ArcXChange gets the pen's move along x. Both angle functions go through DecodeOctants and
 * EndOctant, so they agree on direction and wrap-around.
 */
#include "fonttools/format/pen_commands.h"

#include <array>
#include <cmath>
#include <numbers>

namespace chr {

namespace {
constexpr double kQuarterPi = std::numbers::pi / 4;  // one octant
}  // namespace

Octants DecodeOctants(std::uint8_t octantByte) {
  return {.clockwise = (octantByte & 0x80) != 0, .start = (octantByte >> 4) & 7, .count = octantByte & 7};
}

std::uint8_t EncodeOctants(const Octants& octants) {
  return static_cast<std::uint8_t>((octants.clockwise ? 0x80 : 0) | ((octants.start & 7) << 4) | (octants.count & 7));
}

int EndOctant(const Octants& octants) {
  // Adding 8 keeps the remainder from going negative: clockwise from 1 by 2 gives (1 - 2 + 8) % 8
  // = 7.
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
    // A nonzero end offset counts from the start of the last octant, hence the step back by q.
    // With end octant 3 and offset 128 the end is 3q + q/2 - q = 2.5q. Zero means the whole last
    // octant.
    a.end = endOffset != 0 ? e + endOffset * q / 256 - q : e;
  } else {
    a.start = o.start * q - startOffset * q / 256;
    a.end = endOffset != 0 ? e - endOffset * q / 256 + q : e;
  }
  return a;
}

namespace {
// Whole-octant angles are by far the most common; their cosines are taken once. The table holds
// exactly what std::cos returns for them, so the result does not depend on the shortcut.
const std::array<double, 17> kOctantCos = [] {
  std::array<double, 17> table{};
  for (int k = 0; k < 17; ++k) table[static_cast<std::size_t>(k)] = std::cos((k - 8) * kQuarterPi);
  return table;
}();

double Cos(double angle) {
  const double octants = angle / kQuarterPi;
  if (octants >= -8 && octants <= 8) {
    const int k = static_cast<int>(std::lround(octants));
    // Only an exact match uses the table; k from -8 to 8 maps to index 0 to 16.
    if (k * kQuarterPi == angle) return kOctantCos[static_cast<std::size_t>(k + 8)];
  }
  return std::cos(angle);
}
}  // namespace

double ArcXChange(double radius, const ArcAngles& angles) { return radius * (Cos(angles.end) - Cos(angles.start)); }

}  // namespace chr
