#include "fonttools/fntimport/font_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace fntimport {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Shape bytes written as signed values, as one reads them in a shape text.
Bytes B(std::initializer_list<int> values) {
  Bytes bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(v)));
  return bytes;
}

HersheyGlyph Glyph(const std::string& record) {
  std::string text = record + "\n";
  dos::TextReader input(dos::ByteReader::FromBytes(Bytes(text.begin(), text.end())));
  HersheyReader reader(input);
  HersheyGlyph glyph;
  EXPECT_TRUE(reader.Next(glyph)) << record;
  return glyph;
}

chr::CharRecord Convert(const std::string& record, double scale = 4, int spacing = 0) {
  return GlyphRecord(Glyph(record), 65, {.scale = scale, .firstCode = 32, .spacing = spacing});
}

std::optional<std::string> GlyphFault(const std::string& record, double scale) {
  try {
    Convert(record, scale);
  } catch (const SourceError& e) {
    EXPECT_EQ(e.glyph(), "1");
    EXPECT_EQ(e.line(), 1);
    return e.what();
  }
  return std::nullopt;
}

TEST(AppendMove, SplitsAlongTheLineIntoTheFewestSteps) {
  const std::pair<int, int> moves[] = {{0, 0},       {5, -3},     {127, -127}, {-127, 127}, {128, 0},
                                       {0, -128},    {136, 4},    {300, 100},  {-255, 1},   {254, -254},
                                       {1000, -999}, {-9300, 17}, {1, 381},    {-382, -2}};
  for (auto [dx, dy] : moves) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    Bytes bytes;
    AppendMove(bytes, dx, dy);
    ASSERT_EQ(bytes.size() % 2, 0u);
    const int longest = std::max(std::abs(dx), std::abs(dy));
    EXPECT_EQ(bytes.size() / 2, static_cast<std::size_t>((longest + 126) / 127));
    int x = 0, y = 0;
    const std::size_t steps = bytes.size() / 2;
    for (std::size_t i = 0; i < steps; ++i) {
      const int sx = static_cast<std::int8_t>(bytes[2 * i]), sy = static_cast<std::int8_t>(bytes[2 * i + 1]);
      EXPECT_LE(std::abs(sx), 127);
      EXPECT_LE(std::abs(sy), 127);
      EXPECT_FALSE(sx == 0 && sy == 0) << "a 0,0 pair ends a displacement list";
      x += sx;
      y += sy;
      // Every step ends on the line of the whole move, within rounding.
      const double t = static_cast<double>(i + 1) / static_cast<double>(steps);
      EXPECT_LE(std::abs(x - dx * t), 0.5);
      EXPECT_LE(std::abs(y - dy * t), 0.5);
    }
    EXPECT_EQ(x, dx);
    EXPECT_EQ(y, dy);
  }
}

TEST(GlyphRecord, StrokesBecomePenDownPathsFromTheLeftBoundOnTheBaseline) {
  // "!" of the Roman simplex: bounds -5..5, a line from (0,-12) to (0,2), then a dot of five points.
  chr::CharRecord r = Convert("  714  9MWRFRT RRYQZR[SZRY");
  EXPECT_EQ(r.charCode, 65);
  EXPECT_EQ(r.shapeBytes, B({2, 8, 20, 84,                             // pen up to (0,-12): 5 right, 21 up
                             1, 8, 0,  -56,                            // one line: one displacement
                             2, 8, 0,  -20,                            // pen up to the dot
                             1, 9, -4, -4,  4, -4, 4, 4, -4, 4, 0, 0,  // a path: a displacement list
                             2, 8, 20, -8,                             // pen up to the advance on the baseline
                             0}));
  EXPECT_EQ(r.advance, 4000);
  EXPECT_EQ(Convert("  714  9MWRFRT RRYQZR[SZRY", 4, -7).advance, 3300);

  // A space: bounds only.
  r = Convert("12345  1JZ");
  EXPECT_EQ(r.shapeBytes, B({2, 8, 64, 0, 0}));
  EXPECT_EQ(r.advance, 6400);
}

TEST(GlyphRecord, StrokesThatMeetAreOnePath) {
  // (0,0) to (1,1), the pen lifted, (1,1) to (2,2): one path of two lines, and a single line that
  // meets the path's end is drawn on in the same path too.
  EXPECT_EQ(Convert("    7  6RVRRSS RSSTT").shapeBytes, B({2, 8, 0, 36, 1, 9, 4, -4, 4, -4, 0, 0, 2, 8, 8, -28, 0}));
  EXPECT_EQ(Convert("    7  7RVRRSSTT RTTUU").shapeBytes,
            B({2, 8, 0, 36, 1, 9, 4, -4, 4, -4, 4, -4, 0, 0, 2, 8, 4, -24, 0}));
  // Strokes that do not meet each start with a pen-up move.
  EXPECT_EQ(Convert("    7  6RVRRSS RTTUU").shapeBytes,
            B({2, 8, 0, 36, 1, 8, 4, -4, 2, 8, 4, -4, 1, 8, 4, -4, 2, 8, 4, -24, 0}));
}

TEST(GlyphRecord, LongMovesAreSplitAlongTheirLine) {
  // A line 34 Hershey units long: 136 grid units, two steps.
  EXPECT_EQ(Convert("    1  3AcARcR").shapeBytes, B({2, 8, 0, 36, 1, 9, 68, 0, 68, 0, 0, 0, 2, 8, 0, -36, 0}));
  // At scale 10, three steps (the exact line's points rounded: 113.3, 226.7, 340).
  EXPECT_EQ(Convert("    1  3RcARcR", 10).shapeBytes,
            B({2, 9, -85, 45, -85, 45, 0, 0, 1, 9, 113, 0, 114, 0, 113, 0, 0, 0, 2, 8, 0, -90, 0}));
  // A long pen-up move between two short strokes, and a long closing move.
  EXPECT_EQ(Convert("    2  6AcARAS RcRcS").shapeBytes,
            B({2, 8, 0, 36, 1, 8, 0, -4, 2, 9, 68, 2, 68, 2, 0, 0, 1, 8, 0, -4, 2, 8, 0, -32, 0}));
  EXPECT_EQ(Convert("    3  3RcAJAZ", 10).shapeBytes,
            B({2, 9, -85, 85, -85, 85, 0, 0, 1, 9, 0, -80, 0, -80, 0, 0, 2, 9, 113, -3, 114, -4, 113, -3, 0, 0, 0}));
}

TEST(GlyphRecord, FractionalScalesRoundEachPointHalfToEven) {
  // Points at x 1 and 3 from the left bound: 2.5 and 7.5 grid units, rounded to 2 and 8; the width 4
  // is 10 units, plus the spacing.
  chr::CharRecord r = Convert("    3  3RVSSUS", 2.5, 3);
  EXPECT_EQ(r.shapeBytes, B({2, 8, 2, 20, 1, 8, 6, 0, 2, 8, 5, -20, 0}));
  EXPECT_EQ(r.advance, 1300);
  // So small that the line rounds to no length: nothing is drawn (a 0,0 pair would end a list).
  r = Convert("    4  3RVSSUS", 0.1);
  EXPECT_EQ(r.shapeBytes, B({0}));
  EXPECT_EQ(r.advance, 0);
  // Inside a path, a line of no length is left out and the path goes on.
  EXPECT_EQ(Convert("    5  5RVSSSSUSUU", 1).shapeBytes, B({2, 8, 1, 8, 1, 9, 2, 0, 0, -2, 0, 0, 2, 8, 1, -6, 0}));
  // A stroke of a single point draws nothing.
  EXPECT_EQ(Convert("    6  3RV RSS").shapeBytes, B({2, 8, 16, 0, 0}));
}

TEST(GlyphRecord, GlyphsThatDoNotFitARecordAreNamed) {
  EXPECT_EQ(GlyphFault("    1  3AcARcR", 9.7),
            "an advance of 330 units, beyond the 327 a record holds: use a smaller --scale or --spacing");
  EXPECT_EQ(GlyphFault("    1  3AcARcR", 9.6), std::nullopt);
  std::string zigzag = "    1 41RS";
  for (int i = 0; i < 20; ++i) zigzag += "ARcR";
  EXPECT_EQ(GlyphFault(zigzag, 100), "2173 shape bytes, more than the 2000 a character holds: use a smaller --scale");
  EXPECT_EQ(GlyphFault(zigzag, 4), std::nullopt);
}

HersheyFont ConvertText(const std::string& text, ConvertOptions options = {}) {
  dos::TextReader input(dos::ByteReader::FromBytes(Bytes(text.begin(), text.end()), "T.jhf"));
  return ConvertFont(input, options);
}

const std::string kThree = "12345  1JZ\n  714  9MWRFRT RRYQZR[SZRY\n    9  3RVRFRd\n";

TEST(ConvertFont, HeaderAndLineFeedFromTheExtentsThenTheGlyphsInFileOrder) {
  HersheyFont font = ConvertText(kThree);
  // The glyphs reach from y = -12 to 18: 21 units above the baseline and 9 below, times 4; the line
  // feed adds 6/127 of the 120 (5.7, so 6).
  EXPECT_EQ(font.ascent, 84);
  EXPECT_EQ(font.descent, 36);
  EXPECT_EQ(font.lineFeed, 126);
  ASSERT_EQ(font.records.size(), 5u);
  EXPECT_EQ(font.records[0], (chr::CharRecord{0, 0, {84, 36, 0, 0}}));
  EXPECT_EQ(font.records[1], (chr::CharRecord{10, 0, B({2, 9, 0, -126, 0, 0, 0})}));
  EXPECT_EQ(font.records[2].charCode, 32);
  EXPECT_EQ(font.records[3].charCode, 33);
  EXPECT_EQ(font.records[3].shapeBytes, Convert("  714  9MWRFRT RRYQZR[SZRY").shapeBytes);
  EXPECT_EQ(font.records[4].charCode, 34);
  EXPECT_EQ(font.glyphsRead, 3);
  EXPECT_EQ(font.glyphsWritten, 3);
  EXPECT_EQ(font.firstCode, 32);
  EXPECT_EQ(font.lastCode, 34);

  // A tall font: the line feed is split like any move.
  font = ConvertText(kThree, {.scale = 8});
  EXPECT_EQ(font.lineFeed, 251);  // 240 and 11.3
  EXPECT_EQ(font.records[1].shapeBytes, B({2, 9, 0, -126, 0, -125, 0, 0, 0}));

  std::vector<std::uint8_t> bytes;
  auto out = dos::ByteWriter::ToMemory(&bytes);
  WriteFont(out, font);
  out.Close();
  auto in = dos::ByteReader::FromBytes(bytes);
  ASSERT_TRUE(chr::CheckSignature(in));
  for (const chr::CharRecord& expected : font.records) {
    chr::CharRecord got;
    ASSERT_EQ(chr::ReadCharRecord(in, got).status, chr::ReadStatus::kRecord);
    EXPECT_EQ(got, expected);
  }
  EXPECT_TRUE(in.AtEnd());
}

TEST(ConvertFont, CodesPassOverTheLineFeedAndEndAt254) {
  std::string four = kThree + "   77  2RVRF\n";
  HersheyFont font = ConvertText(four, {.firstCode = 8});
  ASSERT_EQ(font.records.size(), 6u);
  EXPECT_EQ(font.records[2].charCode, 8);
  EXPECT_EQ(font.records[3].charCode, 9);
  EXPECT_EQ(font.records[4].charCode, 11);
  EXPECT_EQ(font.records[5].charCode, 12);

  font = ConvertText(four, {.firstCode = 253});
  ASSERT_EQ(font.records.size(), 4u);
  EXPECT_EQ(font.records[3].charCode, 254);
  EXPECT_EQ(font.glyphsRead, 4);
  EXPECT_EQ(font.glyphsWritten, 2);
  EXPECT_EQ(font.firstLeftOut, "9");
  EXPECT_EQ(font.firstLeftOutLine, 3);
  // The glyphs left out do not count toward the extents: only the space and "!" are in the font.
  EXPECT_EQ(font.ascent, 84);
  EXPECT_EQ(font.descent, 0);

  // Left out, but still read: a damaged record or a glyph that does not fit leaves no font.
  EXPECT_THROW(ConvertText(kThree + "   77  3RVRF\n", {.firstCode = 254}), SourceError);
  EXPECT_THROW(ConvertText(kThree + "   77  3AcARcR\n", {.scale = 9.7, .firstCode = 254}), SourceError);
}

TEST(ConvertFont, AFileWithoutGlyphsIsNoFont) {
  for (const char* text : {"", "\n  \n\r\n", "\x1a"}) {
    try {
      ConvertText(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const SourceError& e) {
      EXPECT_EQ(std::string(e.what()), "not a Hershey font: no glyph in it");
      EXPECT_EQ(e.glyph(), "");
    }
  }
}

}  // namespace
}  // namespace fntimport

namespace fntimport {
namespace {

// A point far out (a stroke of one point draws nothing, but counts for the extents) asks for a line
// feed longer than a record holds: it goes as far as one can.
TEST(FontBuilder, TheLineFeedNeverOutgrowsItsRecord) {
  const ConvertOptions options{.scale = 1};
  FontBuilder builder(options);
  fntimport::Glyph glyph;
  glyph.points = {{0, 1e7, true}, {0, 0, true}, {10, 0, false}};
  glyph.advance = 10;
  builder.Add(glyph, 65);
  const ImportedFont font = builder.Finish();
  EXPECT_EQ(font.ascent, 1'000'000);
  EXPECT_EQ(font.lineFeed, kLongestLineFeed);
  EXPECT_EQ(font.records[1].shapeBytes.size(), chr::kMaxWrittenShapeBytes - 1);
  EXPECT_EQ(font.records[0].shapeBytes[0], 255);  // the header holds at most 255
}

}  // namespace
}  // namespace fntimport
