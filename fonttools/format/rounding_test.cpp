/*
 * Checks that RoundHalfEven sends halves to the even neighbour, for both signs and for large
 * values, and passes NaN and infinity through.
 */
#include "fonttools/format/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace chr {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double in, out;
  } cases[] = {{0.5, 0},       {1.5, 2},        {2.5, 2},         {3.5, 4},          {-0.5, 0},
               {-1.5, -2},     {-2.5, -2},      {2.4999, 2},      {2.5001, 3},       {-2.5001, -3},
               {6300.0, 6300}, {853.5534, 854}, {32767.5, 32768}, {1e15 + 0.5, 1e15}};
  // Negative zero equals 0 here, so -0.5 passes whichever zero it gives. 1e15 + 0.5 is exactly
  // representable, a true half.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(RoundHalfEven, LeavesNonFiniteValuesAlone) {
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace chr
