// The rules of the adjustment tools that need no files: typed numbers, the title column, the
// temporary name, and the changes each tool makes to a record.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fonttools/adjust/char_spacing.h"
#include "fonttools/adjust/font_size.h"
#include "fonttools/adjust/line_feed.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/typed_numbers.h"

namespace adjust {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Blanks around a number are dropped, but a tab, a second word or a comma makes the whole answer
// invalid. So do a lone sign or point, an unfinished exponent and the words inf and nan. A number
// too big for a double (1e999) is refused rather than turned into infinity.
TEST(TypedNumbers, RealNumbersAreWholeLines) {
  struct Case {
    const char* answer;
    // Empty braces in the table stand for nullopt, the result for a line that is no number.
    std::optional<double> value;
  } cases[] = {
      {"1.5", 1.5},     {" 1.5", 1.5},   {"   -2", -2}, {".5", 0.5}, {"2.", 2},     {"+3", 3},   {"1E1", 10},
      {"2.5e-1", 0.25}, {"-1e+2", -100}, {"0", 0},      {"007", 7},  {"1.5 ", 1.5}, {" 3 ", 3},  {"2.5e1  ", 25},
      {"1.5 x", {}},    {"1 5", {}},     {"1.5\t", {}}, {"", {}},    {" ", {}},     {".", {}},   {"-", {}},
      {"-.", {}},       {"1e", {}},      {"1e+", {}},   {"e5", {}},  {"1.5x", {}},  {"1,5", {}}, {"0x10", {}},
      {"inf", {}},      {"nan", {}},     {"1e999", {}}, {"\t1", {}}, {"1..5", {}},  {"--1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseReal(c.answer), c.value) << '"' << c.answer << '"';
}

// The sign goes before the dollar mark, so -$A is -10 while $-1 is refused. Hex digits count only
// after the mark, in upper or lower case.
TEST(TypedNumbers, WholeNumbersDecimalOrDollarHex) {
  struct Case {
    const char* answer;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"3", 3},
      {"  15", 15},
      {"$A", 10},
      {"$f", 15},
      {"$F", 15},
      {"-1", -1},
      {"+7", 7},
      {"-$A", -10},
      {"0", 0},
      {"70000", 70000},
      {"99999999999999999999999", INT64_MAX},  // too large: clamped, so any range check refuses it
      {"3 ", 3},
      {" 3 ", 3},
      {"$F  ", 15},
      {"3 3", {}},
      {"$ F", {}},
      {"- 3", {}},
      {"3\t", {}},
      {"", {}},
      {" ", {}},
      {"$", {}},
      {"$ ", {}},
      {"1.0", {}},
      {"abc", {}},
      {"A", {}},
      {"$G", {}},
      {"+", {}},
      {"$-1", {}},
      {"1e1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWhole(c.answer), c.value) << '"' << c.answer << '"';
}

// The column is 40 minus half the length, and at least 1. Length 5 gives 2.5, rounded to 2, so
// column 38; length 7 gives 3.5, rounded to 4, so column 36. Length 80 would give column 0 and is
// raised to 1.
TEST(ToolFrameRules, TitleColumnCentresWithHalvesToEven) {
  struct Case {
    std::size_t length;
    int column;
  } cases[] = {{10, 35}, {5, 38}, {7, 36}, {0, 40}, {1, 40}, {3, 38}, {21, 30}, {78, 1}, {79, 1}, {80, 1}};
  for (const auto& c : cases) EXPECT_EQ(TitleColumn(c.length), c.column) << c.length;
}

// The temporary file lies beside the font: only the font's own name is cut at its first ".".
TEST(ToolFrameRules, TempNameCutsTheFontsOwnNameAtItsFirstDot) {
  // Fonts that differ only after the first dot, such as ROMAN.chr and ROMAN.SHX, share one
  // temporary name.
  struct Case {
    const char* font;
    const char* temp;
  } cases[] = {
      {"ROMAN.chr", "ROMAN.tmp"},
      {"ROMAN.SHX", "ROMAN.tmp"},
      {"ROMAN.OLD.chr", "ROMAN.tmp"},
      {"C:\\FONTS.V2\\ROMAN.chr", "C:\\FONTS.V2\\ROMAN.tmp"},
      {"./fonts/ROMAN.chr", "./fonts/ROMAN.tmp"},
      {"../sub/F.chr", "../sub/F.tmp"},
      {"clob/my.fonts/F.chr", "clob/my.fonts/F.tmp"},
      {"ROMAN", "ROMAN.tmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(TempFontName(c.font), c.temp) << c.font;
}

// Line-feed shapes and what they become for a value V.
TEST(LineFeed, RebuildsTheVerticalMove) {
  // The old move is summed under its scale, multiplied by v + 1 and rounded half to even. The byte
  // 246 is -10 as a signed byte; with v = 0.5 the move becomes -15, stored as 241. With v = 0 the
  // distance stays but the shape is still written anew.
  struct Case {
    Bytes shape;
    double v;
    Bytes rebuilt;
  } cases[] = {
      {{2, 8, 0, 246, 0}, 0.5, {2, 8, 0, 241, 0}},
      {{2, 8, 0, 246, 0}, 0, {2, 8, 0, 246, 0}},
      {{2, 8, 0, 246, 0}, -1, {2, 8, 0, 0, 0}},
      {{2, 4, 2, 8, 0, 236, 3, 2, 0}, 0.5, {2, 8, 0, 196, 0}},                // scale 2: Y = -40
      {{2, 9, 0, 251, 0, 251, 0, 0, 0}, 0, {2, 8, 0, 246, 0}},                // two steps: Y = -10
      {{2, 8, 0, 251, 0}, 0.5, {2, 8, 0, 248, 0}},                            // -7.5 -> -8
      {{2, 8, 0, 253, 0}, 0.5, {2, 8, 0, 252, 0}},                            // -4.5 -> -4
      {{2, 9, 0, 129, 0, 250, 0, 0, 0}, 0, {2, 8, 0, 129, 8, 0, 250, 0}},     // converter's line feed: -133
      {{2, 8, 0, 126, 0}, 0, {2, 8, 0, 126, 0}},                              // 126: still the short form
      {{2, 8, 0, 127, 0}, 0, {2, 8, 0, 127, 8, 0, 0, 0}},                     // 127: the long form
      {{2, 8, 0, 129, 0}, 0, {2, 8, 0, 129, 8, 0, 0, 0}},                     // -127
      {{2, 8, 0, 129, 0}, 1, {2, 8, 0, 129, 8, 0, 129, 8, 0, 0, 0}},          // -254
      {{2, 4, 3, 8, 0, 156, 0}, 0, {2, 8, 0, 129, 8, 0, 129, 8, 0, 210, 0}},  // 3 x -100 = -300
      {{0x1C, 0x2C, 0}, 0.5, {2, 8, 0, 0, 0}},                                // vectors only: Y = 0
      {{}, 3, {2, 8, 0, 0, 0}},                                               // no bytes: Y = 0
      {{9, 0, 5, 7, 0, 0, 3}, 0, {2, 8, 0, 5, 0}},                            // the run ends at the first dy 0
      {{9, 1, 5, 9, 0}, 0, {2, 8, 0, 5, 0}},                                  // dx of the closing pair is free
      {{8, 0x0A, 0x0A}, 0, {2, 8, 0, 10, 0}},                                 // operands are never commands
      {{2, 8, 0}, 0, {2, 8, 0, 0, 0}},                                        // operand past the end: nothing
      {{4, 2, 8, 0, 10, 3, 4, 8, 0, 8}, 0, {2, 8, 0, 24, 0}},                 // 10 x 2, then 8 x 2/4
  };
  for (const auto& c : cases) {
    // RebuildLineFeed overwrites its argument, so it gets a copy, and c.shape still has the old
    // size for the failure message.
    Bytes shape = c.shape;
    EXPECT_EQ(RebuildLineFeed(shape, c.v), LineFeedResult::kRebuilt);
    EXPECT_EQ(shape, c.rebuilt) << "V=" << c.v << ", " << c.shape.size() << " bytes";
  }
}

TEST(LineFeed, LongFormSizesAndRefusals) {
  // 300 is two steps of 127 and a rest of 46: the pen-up byte, three displacements of 3 bytes each
  // and the end byte make 11.
  EXPECT_EQ(LineFeedShape(-300).size(), 11u);
  // 32767 is 258 steps of 127 and a rest of 1.
  EXPECT_EQ(LineFeedShape(32767).size(), 3u * 258 + 5);
  Bytes far = {4, 255, 8, 0, 129, 0};  // -127 x 255 = -32385
  EXPECT_EQ(RebuildLineFeed(far, 0), LineFeedResult::kRebuilt);
  // The call above replaced the shape with its long form, so the input is set up again.
  far = {4, 255, 8, 0, 129, 0};
  EXPECT_EQ(RebuildLineFeed(far, 0.02), LineFeedResult::kTooFar);  // -33032.7
  EXPECT_EQ(far, (Bytes{4, 255, 8, 0, 129, 0}));
  // Command 3 divides the scale by the byte after it. Reading stops at the 0, before the
  // displacement behind it is summed.
  Bytes zero = {3, 0, 8, 0, 246, 0};
  EXPECT_EQ(RebuildLineFeed(zero, 0), LineFeedResult::kDividesByZero);
  EXPECT_EQ(zero, (Bytes{3, 0, 8, 0, 246, 0}));
  Bytes zeroAtEnd = {8, 0, 246, 3};  // the divisor lies past the end: no division happens
  EXPECT_EQ(RebuildLineFeed(zeroAtEnd, 0), LineFeedResult::kRebuilt);
}

TEST(CharSpacing, AddsPenUpMoveAndAdvance) {
  // The old end byte becomes the pen-up 2, followed by 0x30 (length 3 in the high four bits,
  // direction 0) and a new end byte. The advance grows by 100 for each unit, here 300.
  chr::CharRecord a{65, 500, {1, 0x40, 0}};
  ASSERT_EQ(WidenCharRecord(a, 3), SpacingResult::kWidened);
  EXPECT_EQ(a, (chr::CharRecord{65, 800, {1, 0x40, 2, 0x30, 0}}));
  // Nothing marks a record as widened, so a second call adds a second move.
  ASSERT_EQ(WidenCharRecord(a, 3), SpacingResult::kWidened);  // twice
  EXPECT_EQ(a, (chr::CharRecord{65, 1100, {1, 0x40, 2, 0x30, 2, 0x30, 0}}));

  chr::CharRecord noEnd{66, -150, {0x40}};  // the last byte is replaced whatever it held
  ASSERT_EQ(WidenCharRecord(noEnd, 15), SpacingResult::kWidened);
  EXPECT_EQ(noEnd, (chr::CharRecord{66, 1350, {2, 0xF0, 0}}));

  // The code is tested before anything else, so these records keep their bytes and advance
  // although they have room to grow.
  for (std::uint8_t code : {10, 128}) {
    chr::CharRecord kept{code, 7, {2, 8, 0, 246, 0}};
    EXPECT_EQ(WidenCharRecord(kept, 1), SpacingResult::kLeftAlone);
    EXPECT_EQ(kept, (chr::CharRecord{code, 7, {2, 8, 0, 246, 0}}));
  }
}

// The checks all come before the first write to the record, so a refusal cannot leave it half
// changed.
TEST(CharSpacing, RefusalsLeaveTheRecordAlone) {
  chr::CharRecord empty{65, 0, {}};
  EXPECT_EQ(WidenCharRecord(empty, 1), SpacingResult::kNoShapeBytes);
  // Widening adds 2 bytes: 2998 grows to 3000, which is still allowed, while 2999 would grow to
  // 3001.
  chr::CharRecord fits{65, 0, Bytes(2998, 0)};
  EXPECT_EQ(WidenCharRecord(fits, 1), SpacingResult::kWidened);
  chr::CharRecord full{65, 0, Bytes(2999, 0)};
  EXPECT_EQ(WidenCharRecord(full, 1), SpacingResult::kTooLong);
  EXPECT_EQ(full.byteCount(), 2999);
  // 32667 + 100 is exactly 32767, the largest advance a signed 16-bit field holds; starting one
  // higher is refused.
  chr::CharRecord wide{65, 32667, {0}};
  EXPECT_EQ(WidenCharRecord(wide, 1), SpacingResult::kWidened);
  EXPECT_EQ(wide.advance, 32767);
  chr::CharRecord wider{65, 32668, {0}};
  EXPECT_EQ(WidenCharRecord(wider, 1), SpacingResult::kAdvanceTooFar);
  EXPECT_EQ(wider, (chr::CharRecord{65, 32668, {0}}));
}

// Halves go to the even neighbour: 2.5 and 1.5 both give 2. The range is tested after rounding, so
// 9 x -0.05 = -0.45 passes as 0, while -0.9 becomes -1 and is refused, as is 200 x 1.28 = 256.
TEST(FontSize, ScalesHalvesToEvenWithinAByte) {
  struct Case {
    std::uint8_t s;
    double factor;
    std::optional<std::uint8_t> r;
  } cases[] = {
      {10, 1.5, 15},     {4, 1.5, 6},     {5, 0.5, 2},   {3, 0.5, 2},   {100, 1.5, 150}, {27, 1.5, 40},
      {200, 1.275, 255}, {200, 1.28, {}}, {9, -0.05, 0}, {9, -0.1, {}}, {0, 1e300, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleSizeByte(c.s, c.factor), c.r) << int(c.s) << " x " << c.factor;
}

}  // namespace
}  // namespace adjust
