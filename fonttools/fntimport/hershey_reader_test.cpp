/*
 * Runs font texts held in memory through HersheyReader and compares the glyphs, or the error, that
 * come out. A string is wrapped as a text file and drained record by record; for the fault cases a
 * SourceError thrown on the way is turned into a value whose line, glyph and message can be
 * compared. One exclamation mark record, with its expected points, is laid out in several ways and
 * must give the same glyph each time.
 */
#include "fonttools/fntimport/hershey_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fntimport {
namespace {

dos::TextReader Reader(const std::string& text) {
  return dos::TextReader(dos::ByteReader::FromBytes(std::vector<std::uint8_t>(text.begin(), text.end()), "T.jhf"));
}

std::vector<HersheyGlyph> ReadAll(const std::string& text) {
  // HersheyReader holds a reference to its input, so the text reader needs a name here and must
  // outlive it.
  dos::TextReader input = Reader(text);
  HersheyReader reader(input);
  std::vector<HersheyGlyph> glyphs;
  // One object takes every record in turn, so points that Next failed to clear would show up in
  // the following copy.
  HersheyGlyph glyph;
  while (reader.Next(glyph)) glyphs.push_back(glyph);
  return glyphs;
}

// Other exception types are not caught and fail the test; nullopt means the whole text was read.
std::optional<SourceError> ReadError(const std::string& text) {
  try {
    ReadAll(text);
  } catch (const SourceError& e) {
    return e;
  }
  return std::nullopt;
}

// The exclamation mark of the Roman simplex font: bounds M W (-5, 5), a stroke from (0, -12) to
// (0, 2), the pen lifted, and a closed dot of five points.
const std::string kExclamation = "  714  9MWRFRT RRYQZR[SZRY";
// Nine counted pairs less the bounds and one pen up leave seven points. "RF" gives (82 - 82, 70 -
// 82) = (0, -12); "RY" comes right after " R", so (0, 7) starts a stroke.
const std::vector<HersheyPoint> kExclamationPoints = {{0, -12, true}, {0, 2, false}, {0, 7, true}, {-1, 8, false},
                                                      {0, 9, false},  {1, 8, false}, {0, 7, false}};

TEST(HersheyReader, ReadsBoundsStrokesAndPenUps) {
  // A count of 1 covers the bounds alone: "J" is 74 - 82 = -8, "Z" is 90 - 82 = 8, and no point
  // follows.
  std::vector<HersheyGlyph> glyphs = ReadAll("12345  1JZ\n" + kExclamation + "\n");
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].number, "12345");
  EXPECT_EQ(glyphs[0].line, 1);
  EXPECT_EQ(glyphs[0].left, -8);
  EXPECT_EQ(glyphs[0].right, 8);
  EXPECT_TRUE(glyphs[0].points.empty());
  EXPECT_EQ(glyphs[1].number, "714");
  EXPECT_EQ(glyphs[1].line, 2);
  EXPECT_EQ(glyphs[1].left, -5);
  EXPECT_EQ(glyphs[1].right, 5);
  EXPECT_EQ(glyphs[1].points, kExclamationPoints);
}

// The same glyphs however the lines are laid out: records continued over several lines (even in
// the middle of a pair), CR LF line ends, blank lines between records, blanks after a record, pen
// ups in a row or at the very end, a Ctrl-Z after the text.
TEST(HersheyReader, SameGlyphsWhateverTheLayout) {
  struct Case {
    const char* name;
    std::string text;
    int secondLine;
  } cases[] = {
      {"one line each", "12345  1JZ\n" + kExclamation + "\n", 2},
      {"continued", "12345  1\nJZ\n  714  9MWRFRT\n RRYQZ\nR[SZRY\n", 3},
      {"pair split over lines", "12345  1J\nZ\n  714  9MWRFR\nT RRYQZR[SZRY\n", 3},
      {"CR LF", "12345  1JZ\r\n  714  9MWRFRT\r\n RRYQZR[SZRY\r\n", 2},
      {"blank lines and trailing blanks", "\n12345  1JZ   \n\n  \n" + kExclamation + "  \n\n", 5},
      {"no last line break", "12345  1JZ\n" + kExclamation, 2},
      {"Ctrl-Z", "12345  1JZ\n" + kExclamation + "\n\x1a" + "garbage", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading has to stop at the Ctrl-Z: "garbage" taken as a line would be refused as a record
    // start and ReadAll would throw.
    std::vector<HersheyGlyph> glyphs = ReadAll(c.text);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].left, -8);
    EXPECT_EQ(glyphs[0].right, 8);
    EXPECT_EQ(glyphs[1].number, "714");
    EXPECT_EQ(glyphs[1].line, c.secondLine);
    EXPECT_EQ(glyphs[1].points, kExclamationPoints);
  }

  // Pen ups right after the bounds, twice in a row and at the end change nothing but strokes.
  std::vector<HersheyGlyph> glyphs = ReadAll("    1  7MW RRF R RRT R\n");
  ASSERT_EQ(glyphs.size(), 1u);
  // Seven pairs less the bounds and four pen ups leave two points, each with a pen up right before
  // it.
  EXPECT_EQ(glyphs[0].points, (std::vector<HersheyPoint>{{0, -12, true}, {0, 2, true}}));
  // Every letter from "!" to "~" is a coordinate.
  glyphs = ReadAll("    2  2!~~!\n");
  EXPECT_EQ(glyphs[0].left, -49);
  EXPECT_EQ(glyphs[0].right, 44);
  EXPECT_EQ(glyphs[0].points, (std::vector<HersheyPoint>{{44, -49, true}}));
}

TEST(HersheyReader, FaultsNameTheLineAndGlyph) {
  struct Case {
    const char* name;
    std::string text;
    // A file that ends inside a record is reported at the line where that record starts, so "cut
    // off over lines" expects 1 although its text runs on.
    int line;
    std::string glyph;
    // Only the start of the message has to match, so a case may leave out the tail of a long one.
    std::string message;
  } cases[] = {
      {"not a Hershey font", "Zorvane font file. version 01.00.\x1a", 1, "",
       "not a Hershey font: a glyph record starts with a 5-column glyph number and a 3-column pair count, this "
       "line with \"Zorvane \""},
      {"a later line that is no record", "12345  1JZ\nhello world\n", 2, "",
       "no glyph number and pair count where a record starts (5 and 3 columns): \"hello wo\""},
      {"tab in the count", "    1\t 2MWRF\n", 1, "",
       "not a Hershey font: a glyph record starts with a 5-column "
       "glyph number and a 3-column pair count, this line with "
       "\"    1<0x09> 2\""},
      {"count 0", "12345  1JZ\n   42  0\n", 2, "42",
       "a pair count of 0 (the count includes the left/right bounds pair)"},
      {"DEL", "   42  2MWR\x7f\n", 1, "42",
       "byte 0x7F in column 12 is not a coordinate letter (they run from \"!\" to \"~\"; a blank only in the pen-up "
       "pair \" R\")"},
      {"blank not in a pen up", "   42  3MWRF SR\n", 1, "42", "a blank in column 13 is not a coordinate letter"},
      {"pen up as bounds", "   42  2 RRF\n", 1, "42", "a blank in column 9 is not a coordinate letter"},
      {"bad letter on a continuation line", "   42  4MWRF\nRTR\xe9\n", 2, "42", "byte 0xE9 in column 4"},
      {"cut off", "12345  1JZ\n   42  5MWRFRT\n", 2, "42", "the file ends inside the glyph: 5 pairs counted, 3 found"},
      {"cut off over lines", "   42  5MWRF\nRT\n\n", 1, "42",
       "the file ends inside the glyph: 5 pairs counted, 3 found"},
      {"count too low", "   42  2MWRFRT\n", 1, "42",
       "the record goes on after its 2 counted pairs (column 13: \"RT\"): the pair count does not match"},
      {"count too high", "   42  4MWRFRT\n   43  2MWRF\n", 1, "42",
       "the record ends after 3 of its 4 counted pairs, and line 2 starts the next glyph: the pair count does not "
       "match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<SourceError> e = ReadError(c.text);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->line(), c.line);
    EXPECT_EQ(e->glyph(), c.glyph);
    EXPECT_EQ(std::string(e->what()).substr(0, c.message.size()), c.message);
  }
}

// The two fields may touch: "    7999" is glyph 7 with count 999. Refused are an all-blank field,
// a blank or a sign among the digits, and a line shorter than 8 columns.
TEST(HersheyReader, RecordStart) {
  struct Case {
    const char* line;
    bool ok;
    const char* number;
    int count;
  } cases[] = {{"12345  1", true, "12345", 1}, {"    7999", true, "7", 999}, {" 3699104", true, "3699", 104},
               {"     12", false, "", 0},      {"  1 2  3", false, "", 0},   {"    1   ", false, "", 0},
               {"   -1  3", false, "", 0},     {"1234", false, "", 0}};
  for (const Case& c : cases) {
    std::string number;
    int count = -1;
    EXPECT_EQ(ParseRecordStart(c.line, number, count), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(number, c.number);
      EXPECT_EQ(count, c.count);
    }
  }
}

}  // namespace
}  // namespace fntimport
