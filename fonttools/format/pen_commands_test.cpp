/*
 * Checks the direction table, the splitting of vector and octant bytes, and the arc angles
 * computed from them. Expected angles are written as multiples of q, one octant, so each can be
 * compared with the octant numbers in the byte under test. Table-driven cases cover both turning
 * directions and the wrap at octants 0 and 7.
 */
#include "fonttools/format/pen_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace chr {
namespace {

constexpr double q = std::numbers::pi / 4;

TEST(Directions, FollowTheCompassCounterClockwiseFromPlusX) {
  struct Case {
    int d;
    double dx, dy;
  } cases[] = {{0, 1, 0},   {1, 1, 0.5},   {2, 1, 1},   {3, 0.5, 1},   {4, 0, 1},    {5, -0.5, 1},
               {6, -1, 1},  {7, -1, 0.5},  {8, -1, 0},  {9, -1, -0.5}, {10, -1, -1}, {11, -0.5, -1},
               {12, 0, -1}, {13, 0.5, -1}, {14, 1, -1}, {15, 1, -0.5}};
  // Exact comparison works because 0.5 and 1 have exact binary forms.
  for (const auto& c : cases) {
    EXPECT_EQ(DirectionDx(c.d), c.dx) << c.d;
    EXPECT_EQ(DirectionDy(c.d), c.dy) << c.d;
  }
}

TEST(VectorBytes, SplitIntoLengthAndDirection) {
  EXPECT_TRUE(IsVectorByte(0x10));
  EXPECT_FALSE(IsVectorByte(0x0F));
  EXPECT_EQ(VectorLength(0x3C), 3);
  EXPECT_EQ(VectorDirection(0x3C), 12);
  EXPECT_TRUE(IsDefinedCommand(11));
  EXPECT_FALSE(IsDefinedCommand(12));
}

TEST(OctantByte, FieldsAndEndOctant) {
  struct Case {
    std::uint8_t byte;
    bool cw;
    int start, count, end;
  } cases[] = {
      {0x00, false, 0, 0, 0}, {0x43, false, 4, 3, 7},
      {0xC3, true, 4, 3, 1},  {0x73, false, 7, 3, 2},  // wraps past octant 7
      {0x92, true, 1, 2, 7},                           // wraps below octant 0
      {0x7F, false, 7, 7, 6},                          // bit 3 is not part of the count
  };
  for (const auto& c : cases) {
    Octants o = DecodeOctants(c.byte);
    EXPECT_EQ(o.clockwise, c.cw) << int(c.byte);
    EXPECT_EQ(o.start, c.start) << int(c.byte);
    EXPECT_EQ(o.count, c.count) << int(c.byte);
    EXPECT_EQ(EndOctant(o), c.end) << int(c.byte);
    // A byte with bit 3 set cannot round-trip, since decoding drops that bit: 0x7F would come back
    // as 0x77.
    if ((c.byte & 0x08) == 0) {
      EXPECT_EQ(EncodeOctants(o), c.byte);
    }
  }
}

TEST(ArcAngles, OctantArcRunsFromStartToEndOctant) {
  ArcAngles a = OctantArcAngles(0xC3);  // clockwise from octant 4 through 3 octants
  EXPECT_DOUBLE_EQ(a.start, 4 * q);
  EXPECT_DOUBLE_EQ(a.end, 1 * q);
  // cos(4q) is -1, so the change is 5 x (0.7071 + 1), about 8.54 to the right.
  EXPECT_NEAR(ArcXChange(5, a), 5 * (std::cos(q) + 1), 1e-12);
}

TEST(ArcAngles, FractionalOffsetsMoveBothEnds) {
  struct Case {
    std::uint8_t startOffset, endOffset, octants;
    double start, end;
  } cases[] = {
      // counter-clockwise: start moves forward, a nonzero end offset reaches into the last octant
      {64, 128, 0x12, 1 * q + q / 4, 3 * q + q / 2 - q},
      {64, 0, 0x12, 1 * q + q / 4, 3 * q},
      // clockwise: both mirror
      {0, 128, 0x92, 1 * q, 7 * q - q / 2 + q},
      {32, 0, 0x92, 1 * q - q / 8, 7 * q},
  };
  // In the first case 64/256 moves the start a quarter octant, to 1.25q, and 128/256 ends the arc
  // at 2.5q. In the third the end is 7.5q, larger than the start although the arc runs clockwise:
  // angles are not unwrapped, which their cosines do not notice.
  for (const auto& c : cases) {
    ArcAngles a = FractionalArcAngles(c.startOffset, c.endOffset, c.octants);
    EXPECT_DOUBLE_EQ(a.start, c.start);
    EXPECT_DOUBLE_EQ(a.end, c.end);
  }
  EXPECT_EQ(FractionalArcRadius(1, 4), 260);
}

}  // namespace
}  // namespace chr
