#pragma once
// The pen command language of the shape bytes. A byte whose high nibble is nonzero is a vector
// (length in the high nibble, direction in the low one); bytes 0 to 15 are commands, some with
// argument bytes. Shapes are drawn in shape units, x to the right and y upward.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace chr {

enum Command : std::uint8_t {
  kEndOfShape = 0,
  kPenDown = 1,
  kPenUp = 2,
  kDivideScale = 3,    // n
  kMultiplyScale = 4,  // n
  kPushPosition = 5,   // four levels
  kPopPosition = 6,
  kSubshape = 7,          // charCode
  kDisplacement = 8,      // dx, dy (signed)
  kDisplacementList = 9,  // dx, dy pairs (signed), closed by 0, 0
  kOctantArc = 10,        // radius, octant byte
  kFractionalArc = 11,    // start offset, end offset, radius high, radius low, octant byte
};
inline constexpr int kPositionStackDepth = 4;

inline bool IsVectorByte(std::uint8_t byte) { return (byte >> 4) != 0; }
inline int VectorLength(std::uint8_t byte) { return byte >> 4; }
inline int VectorDirection(std::uint8_t byte) { return byte & 0x0F; }
// Commands 12 to 15 are not defined.
inline bool IsDefinedCommand(std::uint8_t byte) { return byte <= kFractionalArc; }

// The unit step of each of the 16 directions; direction 0 is +x, 4 is +y.
inline constexpr double kDirectionDx[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
inline double DirectionDx(int direction) { return kDirectionDx[direction & 15]; }
// The dy row is the dx row shifted by four directions.
inline double DirectionDy(int direction) { return kDirectionDx[(direction + 12) & 15]; }

// The longest move one displacement byte holds, either way (kept symmetric: -127 to 127).
inline constexpr int kLargestDisplacement = 127;

// Calls step(sx, sy, first) with displacements that add up to (dx, dy) exactly, each within
// kLargestDisplacement: one step when the move fits, else as few as will do, each ending at the
// point j/count of the way (rounded), so a long move draws the very line it stands for and is never
// wrapped. The longer axis moves more than 63 units a step, so no step of a split move is (0, 0),
// which would close a displacement list.
template <typename Step>
void ForEachDisplacementStep(int dx, int dy, Step step) {
  const int longest = std::max(std::abs(dx), std::abs(dy));
  if (longest <= kLargestDisplacement) return step(dx, dy, true);
  const int count = (longest + kLargestDisplacement - 1) / kLargestDisplacement;
  int doneX = 0, doneY = 0;
  for (int j = 1; j <= count; ++j) {
    const int toX = static_cast<int>(std::lround(static_cast<double>(dx) * j / count));
    const int toY = static_cast<int>(std::lround(static_cast<double>(dy) * j / count));
    step(toX - doneX, toY - doneY, j == 1);
    doneX = toX;
    doneY = toY;
  }
}

// The octant byte of commands 10 and 11: bit 7 clockwise, bits 6-4 start octant, bits 2-0 count.
struct Octants {
  bool clockwise = false;
  int start = 0;  // octant k begins at k x 45 degrees, counter-clockwise from +x
  int count = 0;
};
Octants DecodeOctants(std::uint8_t octantByte);
std::uint8_t EncodeOctants(const Octants& octants);
// The octant the arc ends in.
int EndOctant(const Octants& octants);

// Start and end angle of an arc, in radians.
struct ArcAngles {
  double start = 0;
  double end = 0;
};
// Command 10.
ArcAngles OctantArcAngles(std::uint8_t octantByte);
// Command 11.
ArcAngles FractionalArcAngles(std::uint8_t startOffset, std::uint8_t endOffset, std::uint8_t octantByte);
// Command 11's radius from its two radius bytes.
inline int FractionalArcRadius(std::uint8_t high, std::uint8_t low) { return 256 * high + low; }

// How far an arc moves the pen along x: radius x (cos end - cos start). Scale does not apply.
double ArcXChange(double radius, const ArcAngles& angles);

}  // namespace chr
