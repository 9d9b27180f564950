#include "fonttools/fntconv/font_converter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dos/runtime_error.h"

namespace fntconv {
namespace {

// Reference lines: drawing field x from -1 to 5, origin (0, 0).
const std::string kReference =
    "FIELD    -1.0 0 5.0 0\n"
    "UNUSED   0 0 0 0\n"
    "UNUSED   0 0 0 0\n"
    "ORIGIN   0 0 0 0\n"
    "ORIGIN   0 0 0 0\n";

const std::string kPreamble =
    "User Defined Character Font\n"
    "\n"
    "*0,4,User Font\n"
    "100,27,0,0\n"
    "*10,0,lf\n"
    "2,9,(0,-127),(0,-6),(0,0),0\n"
    "*32,0,space\n"
    "2,8,(63,0),0\n";

std::string Convert(const std::string& fnt, int spacing = DefaultSpacing) {
  dos::TextReader in(dos::ByteReader::FromBytes(std::vector<std::uint8_t>(fnt.begin(), fnt.end()), "T.fnt"));
  std::vector<std::uint8_t> shp;
  auto out = dos::ByteWriter::ToMemory(&shp);
  ConvertFont(in, out, spacing);
  out.Close();
  return {shp.begin(), shp.end()};
}

// What follows the preamble.
std::string Characters(const std::string& dataLines, int spacing = DefaultSpacing) {
  std::string shp = Convert(kReference + dataLines, spacing);
  EXPECT_EQ(shp.substr(0, kPreamble.size()), kPreamble);
  return shp.substr(kPreamble.size());
}

// A data line from grid coordinates (one grid unit is 0.02).
std::string Line(const std::string& name, double x1, double y1, double x2, double y2) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%-8s %.2f %.2f %.2f %.2f\n", name.c_str(), x1 * GridStep, y1 * GridStep,
                x2 * GridStep, y2 * GridStep);
  return buf;
}

// Strokes from each point to the next, in grid units that need not be whole: a line as the
// digitizer traces it, corners off the grid.
std::string Polyline(const std::string& name, const std::vector<std::pair<double, double>>& points) {
  std::string lines;
  for (std::size_t i = 1; i < points.size(); ++i) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-8s %.4f %.4f %.4f %.4f\n", name.c_str(), points[i - 1].first * GridStep,
                  points[i - 1].second * GridStep, points[i].first * GridStep, points[i].second * GridStep);
    lines += buf;
  }
  return lines;
}

TEST(Grid, RoundsHalfToEvenAndRefusesWhatDoesNotFit16Bits) {
  struct Case {
    double value;
    std::optional<std::int16_t> grid;
  } cases[] = {{0.0, 0},      {0.2, 10},     {-0.2, -10}, {0.01, 0},       {0.03, 2},         {0.05, 2},
               {0.07, 4},     {-0.01, 0},    {2.54, 127}, {655.34, 32767}, {-655.36, -32768}, {655.36, {}},
               {-655.38, {}}, {1310.72, {}}, {1e20, {}},  {1e300, {}}};
  for (const auto& c : cases) EXPECT_EQ(Grid(c.value), c.grid) << c.value;
}

TEST(Spacing, IntegerOrTheDefault) {
  struct Case {
    const char* text;
    int spacing;
  } cases[] = {{"8", 8},
               {"-3", -3},
               {"0", 0},
               {"$10", 16},
               {"wide", DefaultSpacing},
               {"", DefaultSpacing},
               {"8x", DefaultSpacing},
               {" 8", DefaultSpacing},
               {"32767", 32767},
               {"32768", DefaultSpacing},
               {"-32768", -32768}};
  for (const auto& c : cases) EXPECT_EQ(ParseSpacing(c.text), c.spacing) << c.text;
}

TEST(BaseName, CutAtTheFirstPointOfTheLastComponent) {
  struct Case {
    const char* name;
    const char* base;
  } cases[] = {
      {"C:\\FONTS\\MY.FNT", "C:\\FONTS\\MY"},
      {"MY", "MY"},
      {"MY.OLD.fnt", "MY"},
      // A "." in a folder's name is not the font's extension.
      {"C:\\FONTS.V2\\ROMAN", "C:\\FONTS.V2\\ROMAN"},
      {"C:\\FONTS.V2\\ROMAN.FNT", "C:\\FONTS.V2\\ROMAN"},
      {"/x/my.fonts/USERFONT", "/x/my.fonts/USERFONT"},
      {"~/.fonts/MY.fnt", "~/.fonts/MY"},
      {"..\\MY.fnt", "..\\MY"},
      {"C:MY.FNT", "C:MY"},
  };
  for (const auto& c : cases) EXPECT_EQ(BaseName(c.name), c.base) << c.name;
}

TEST(ConvertFont, NoDataLinesGiveThePreambleAlone) {
  EXPECT_EQ(Convert(kReference), kPreamble);
  EXPECT_EQ(Convert(kReference + "\n  \n"), kPreamble);  // blank lines are no characters
}

TEST(ConvertFont, WorkedExampleJoinsTwoStrokesIntoOnePath) {
  EXPECT_EQ(Characters(Line("A", 0, 0, 10, 50) + Line("A", 10, 50, 20, 0)),
            "*65,0,A       \n"
            "2,8,(0,0),\n"
            "1,9,(10,50),(10,-50),(0,0),\n"
            "2,8,(6,0),0\n");
}

TEST(ConvertFont, SingleStrokeAndGapMoves) {
  // One stroke: header, start, 1,8 and the closing move (width 30 + spacing 8).
  EXPECT_EQ(Characters(Line("I", 10, 0, 30, 100), 8), "*73,0,I       \n2,8,(10,0),\n1,8,(20,100),\n2,8,(8,-100),0\n");
  // Ends that miss by one grid unit do not join: a gap move of 1 lies between them.
  EXPECT_EQ(Characters(Line("L", 0, 0, 0, 50) + Line("L", 1, 0, 20, 0)),
            "*76,0,L       \n2,8,(0,0),\n1,8,(0,50),\n2,8,(1,-50),\n1,8,(19,0),\n2,8,(6,0),0\n");
}

TEST(ConvertFont, PathsAfterGapsAndLongPathsWrapAfterTenPairs) {
  std::string lines = Line("Z", 0, 0, 5, 0);  // alone, then a gap to a 12-stroke path
  for (int i = 0; i < 12; ++i) lines += Line("Z", 10 + i, i % 2, 11 + i, (i + 1) % 2);
  EXPECT_EQ(Characters(lines),
            "*90,0,Z       \n2,8,(0,0),\n1,8,(5,0),\n2,8,(5,0),\n"
            "1,9,(1,1),(1,-1),(1,1),(1,-1),(1,1),(1,-1),(1,1),(1,-1),(1,1),(1,-1),\n"
            "(1,1),(1,-1),(0,0),\n"
            "2,8,(6,0),0\n");
}

TEST(ConvertFont, CharactersAreRunsOfTheWholeNameField) {
  // "A" and "A " differ only in a trailing blank inside the field: two characters. The same name
  // coming back later is a character of its own again.
  std::string out = Characters("A        0 0 0.2 0\nA        0 0 0.2 0\nA  x     0 0 0.2 0\nA        0 0 0.2 0\n");
  EXPECT_EQ(out,
            "*65,0,A       \n2,8,(0,0),\n1,8,(10,0),\n2,8,(-10,0),\n1,8,(10,0),\n2,8,(6,0),0\n"
            "*65,0,A  x    \n2,8,(0,0),\n1,8,(10,0),\n2,8,(6,0),0\n"
            "*65,0,A       \n2,8,(0,0),\n1,8,(10,0),\n2,8,(6,0),0\n");
}

TEST(ConvertFont, CharacterStartingOutsideTheFieldIsShiftedToTheOrigin) {
  // Field -1..5: a first stroke at x = 6 moves the whole character by -6; the width counts the
  // shifted points. A character inside the field keeps its place; the shift is per character.
  std::string out = Characters("S        6 0 6.2 0.4\nS        6.2 0.4 6.4 0\nT        1 0 1.2 0\n");
  EXPECT_EQ(out,
            "*83,0,S       \n2,8,(0,0),\n1,9,(10,20),(10,-20),(0,0),\n2,8,(6,0),0\n"
            "*84,0,T       \n2,8,(50,0),\n1,8,(10,0),\n2,8,(6,0),0\n");
}

TEST(ConvertFont, MovesBeyondADisplacementByteAreSplitAlongTheLine) {
  // 300 x 60 grid units: three steps of at most 127 that add up exactly.
  std::string out = Characters(Line("W", 0, 0, 300, 60) + Line("W", 300, 60, 300, -140), 0);
  EXPECT_EQ(out,
            "*87,0,W       \n2,8,(0,0),\n"
            "1,9,(100,20),(100,20),(100,20),(0,-100),(0,-100),(0,0),\n"
            "2,8,(0,70),\n8,(0,70),0\n");
  out = Characters(Line("V", 200, 0, 201, 0));
  EXPECT_EQ(out, "*86,0,V       \n2,8,(100,0),\n8,(100,0),\n1,8,(1,0),\n2,8,(6,0),0\n");
  // A move across the whole 16-bit range still keeps every line within what SHPCOMP reads.
  out = Characters(Line("L", 0, 0, 32000, 0), 0);
  std::size_t start = 0, steps = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 132u);
    steps += out.compare(start, 2, "8,") == 0 || out.compare(start, 4, "1,8,") == 0;
  }
  EXPECT_EQ(steps, 252u);  // 32000 / 127, rounded up
}

TEST(ConvertFont, StrokesOfNoLengthDoNotEndAPathEarly) {
  std::string out = Characters(Line("D", 0, 0, 0, 0) + Line("D", 0, 0, 10, 0) + Line("D", 10, 0, 10, 0));
  EXPECT_EQ(out, "*68,0,D       \n2,8,(0,0),\n1,9,(10,0),(0,0),\n2,8,(6,0),0\n");
  // Alone, a dot is still drawn.
  EXPECT_EQ(Characters(Line(".", 5, 5, 5, 5)), "*46,0,.       \n2,8,(5,5),\n1,8,(0,0),\n2,8,(6,-5),0\n");
}

TEST(ConvertFont, StrokesThatMeetInTheDrawingMeetOnTheGrid) {
  // The end points are rounded, not the lengths: rounding a stroke's start and its length apart
  // left a gap (and a separate stroke) at the first corner of the triangle, a notch at its last,
  // and the short strokes nothing at all.
  struct Case {
    const char* what;
    std::string lines;
    std::string shape;
  } cases[] = {
      {"a closed triangle, corners off the grid", Polyline("T", {{0.6, 0.6}, {21.4, 0.6}, {10.7, 20.3}, {0.6, 0.6}}),
       "*84,0,T       \n2,8,(1,1),\n1,9,(20,0),(-10,19),(-10,-19),(0,0),\n2,8,(26,-1),0\n"},
      {"a line traced in ten strokes shorter than a grid unit",
       Polyline(
           "L",
           {{0, 0}, {0.4, 0}, {0.8, 0}, {1.2, 0}, {1.6, 0}, {2, 0}, {2.4, 0}, {2.8, 0}, {3.2, 0}, {3.6, 0}, {4, 0}}),
       "*76,0,L       \n2,8,(0,0),\n1,9,(1,0),(1,0),(1,0),(1,0),(0,0),\n2,8,(6,0),0\n"},
      {"a shifted character, rounded after the shift", Polyline("S", {{400.6, 0.6}, {410.4, 0.4}, {420.3, 10.6}}),
       "*83,0,S       \n2,8,(0,1),\n1,9,(10,-1),(10,11),(0,0),\n2,8,(6,-11),0\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Characters(c.lines), c.shape) << c.what;
}

TEST(ConvertFont, GridValuesBeyond16BitsAreRefusedWithFileAndLine) {
  // Field -1..5, origin (0, 0): 655.34 is grid 32767, -655.36 grid -32768.
  const std::string inField = "A        0 0 0.2 0\n";
  struct Case {
    const char* what;
    std::string lines;
    int spacing;
    const char* where;
  } cases[] = {
      {"an end point", "A        0 0 1000 0\n", 6, "T.fnt, line 6"},
      {"a start point", inField + "A        0 655.36 0 0\n", 6, "T.fnt, line 7"},
      {"a huge real", "A        0 0 0 1e300\n", 6, "T.fnt, line 6"},
      {"a stroke's extent", "A        0 0 -655.36 0\nA        -655.36 0 655.34 0\n", 6, "T.fnt, line 7"},
      {"a gap move", "A        0 0 655.34 0\nA        -655.36 0 -655.36 0\n", 0, "T.fnt, line 7"},
      {"the width with its spacing", "A        0 0 655.34 0\n", 1, "T.fnt, line 6"},
      {"the closing move's x", "A        0 0 655.34 0\nA        0 0 -655.36 0\n", 0, "T.fnt, line 7"},
      {"the closing move's y", "A        0 0 0 -655.36\n", 0, "T.fnt, line 6"},
      {"in a later character", Line("B", 0, 0, 1, 1) + "C        0 0 0.2 0\nC        0.2 0 700 0\n", 6,
       "T.fnt, line 8"},
  };
  for (const auto& c : cases) {
    try {
      Convert(kReference + c.lines, c.spacing);
      ADD_FAILURE() << c.what;
    } catch (const dos::RuntimeError& e) {
      EXPECT_EQ(e.code(), dos::kInvalidNumericFormat) << c.what;
      EXPECT_EQ(e.file(), c.where) << c.what;
    }
  }
  // The extremes themselves fit.
  EXPECT_NO_THROW(Convert(kReference + "A        0 0 655.34 655.34\n", 0));
}

TEST(ConvertFont, ManyStrokesAreAllKept) {
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += Line("M", i % 2 ? 0 : 10, 0, i % 2 ? 0 : 10, 10);  // never joined
  std::string out = Characters(lines);
  std::size_t drawn = 0;
  for (std::size_t pos = 0; (pos = out.find("1,8,(", pos)) != std::string::npos; ++pos) ++drawn;
  EXPECT_EQ(drawn, 300u);
}

TEST(ConvertFont, NumbersInEveryDecimalNotation) {
  EXPECT_EQ(Characters("N        +0.0 0e0 2E-1 .4\n"), "*78,0,N       \n2,8,(0,0),\n1,8,(10,20),\n2,8,(6,-20),0\n");
  EXPECT_EQ(Characters("N       \t0\t0  0.2 0 rest of line\n"),
            "*78,0,N       \n2,8,(0,0),\n1,8,(10,0),\n2,8,(6,0),0\n");
}

TEST(ConvertFont, UnreadableNumbersNameFileAndLine) {
  struct Case {
    std::string fnt;
    std::string where;
  } cases[] = {
      {kReference + "A        0 0 0.2\n", "T.fnt, line 6"},
      {kReference + Line("A", 0, 0, 1, 1) + "B        0 x 0.2 0\n", "T.fnt, line 7"},
      {kReference + "C        0 0 0.2 0x10\n", "T.fnt, line 6"},
      {kReference + "C        0 0 inf 0\n", "T.fnt, line 6"},
      {kReference + "C        0 0 1e999 0\n", "T.fnt, line 6"},
      {"FIELD    -1.0 0 5.0 0\n", "T.fnt, line 2"},  // reference lines missing
      {"FIELD    -1.0 0 5.0\n", "T.fnt, line 1"},
  };
  for (const auto& c : cases) {
    try {
      Convert(c.fnt);
      ADD_FAILURE() << c.fnt;
    } catch (const dos::RuntimeError& e) {
      EXPECT_EQ(e.code(), dos::kInvalidNumericFormat);
      EXPECT_EQ(e.file(), c.where);
    }
  }
}

}  // namespace
}  // namespace fntconv
