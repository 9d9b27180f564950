// The readers of LibreCAD and SVG fonts, the curves they draw as strokes, and the code pages.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fonttools/fntimport/lff_reader.h"
#include "fonttools/fntimport/outline.h"
#include "fonttools/fntimport/svg_font_reader.h"
#include "fonttools/format/code_page.h"

namespace fntimport {
namespace {

dos::TextReader TextOf(const std::string& text) {
  return dos::TextReader(dos::ByteReader::FromBytes(std::vector<std::uint8_t>(text.begin(), text.end()), "F.lff"));
}

LffFont ReadLffText(const std::string& text, const std::function<bool(char32_t)>& wanted, int* reads = nullptr) {
  return ReadLff(
      [&] {
        if (reads) ++*reads;
        return TextOf(text);
      },
      wanted);
}

bool All(char32_t) { return true; }

// The points of a glyph as (x, y, starts) triples, for comparing.
std::vector<std::tuple<double, double, bool>> Points(const Glyph& glyph) {
  std::vector<std::tuple<double, double, bool>> points;
  for (const GlyphPoint& p : glyph.points) points.emplace_back(p.x, p.y, p.startsStroke);
  return points;
}

const std::string kLff =
    "# Format:            LibreCAD Font 1\n"
    "# Name:              Test\n"
    "# LetterSpacing:     2.5\n"
    "# WordSpacing:       6\n"
    "\n"
    "[00C4] \xC3\x84\n"  // composed: the A, then the dots
    "C0041\n"
    "1,10;1,10.5\n"
    "4,10;4,10.5\n"
    "\n"
    "[#0041] A\n"
    "0,0;2.5,9;5,0\n"
    "# a stroke left out: 1,3;4,3\n"
    "1,3;4,3\n"
    "\n"
    "[[0042] B\n"
    "0,0;0,9\n"
    "0,9;0,4.5,A-1\n"  // a half circle bulging to the right, written two ways
    "0,4.5;0,0A-1\n"
    "\n"
    "[0041] A again\n"
    "0,0;9,9\n";

TEST(LffReader, ReadsHeaderGlyphsArcsAndComposedLetters) {
  const LffFont font = ReadLffText(kLff, All);
  EXPECT_EQ(font.name, "Test");
  EXPECT_EQ(font.letterSpacing, 2.5);
  EXPECT_EQ(font.wordSpacing, 6);
  EXPECT_EQ(font.glyphCount, 3);
  EXPECT_TRUE(font.passedOver.empty());
  ASSERT_EQ(font.glyphs.size(), 3u);
  EXPECT_EQ(font.glyphs.at(0x41).line, 11);  // the first A counts
  EXPECT_EQ(font.glyphs.at(0x41).strokes.size(), 2u);
  ASSERT_EQ(font.glyphs.at(0x42).strokes.size(), 3u);
  EXPECT_EQ(font.glyphs.at(0x42).strokes[2][1].bulge, -1);

  // Ä: the strokes of A in front of its own dots; its advance from the drawing's right bound.
  Glyph glyph;
  LffOutline(font, 0xC4, 0.01, glyph);
  EXPECT_EQ(glyph.name, "U+00C4");
  EXPECT_EQ(glyph.line, 6);
  const std::vector<std::tuple<double, double, bool>> expected = {{0, 0, true},     {2.5, 9, false}, {5, 0, false},
                                                                  {1, 3, true},     {4, 3, false},   {1, 10, true},
                                                                  {1, 10.5, false}, {4, 10, true},   {4, 10.5, false}};
  EXPECT_EQ(Points(glyph), expected);
  EXPECT_EQ(glyph.advance, 5 + 2.5);

  // B's half circles reach 2.25 to the right of the stem, in both spellings; every point drawn
  // lies on them, within the tolerance.
  LffOutline(font, 0x42, 0.01, glyph);
  EXPECT_DOUBLE_EQ(glyph.advance, 2.25 + 2.5);
  ASSERT_GT(glyph.points.size(), 10u);
  for (std::size_t i = 3; i < glyph.points.size(); ++i) {
    const GlyphPoint& p = glyph.points[i];
    const double centreY = p.y >= 4.5 ? 6.75 : 2.25;
    EXPECT_NEAR(std::hypot(p.x, p.y - centreY), 2.25, 1e-9);
    EXPECT_GE(p.x, 0);
  }
}

// Only the glyphs asked for are kept, with those they are composed of: a glyph that the file
// passed before the one composed of it is found by reading the file again.
TEST(LffReader, KeepsWhatIsWantedAndFindsComposingGlyphsByReadingAgain) {
  int reads = 0;
  LffFont font = ReadLffText(
      kLff, [](char32_t c) { return c == 0x42; }, &reads);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(font.glyphs.size(), 1u);

  // Ä is composed of A, which follows it: one read finds both.
  reads = 0;
  font = ReadLffText(
      kLff, [](char32_t c) { return c == 0xC4; }, &reads);
  EXPECT_EQ(reads, 2);  // A is not wanted, so the first read passed it over
  EXPECT_TRUE(font.glyphs.contains(0x41));
  Glyph glyph;
  LffOutline(font, 0xC4, 0.01, glyph);
  EXPECT_EQ(glyph.points.size(), 9u);
}

TEST(LffReader, FaultsNameTheLineAndGlyph) {
  struct Case {
    std::string text;
    int line;
    std::string glyph, what;
  } cases[] = {
      {"[0041] A\n0,0;1\n", 2, "U+0041", "vertex 2, \"1\", is not x,y or x,y,Ab"},
      {"[0041] A\n0,0;1,1,B2\n", 2, "U+0041", "vertex 2, \"1,1,B2\", is not x,y or x,y,Ab"},
      {"[0041] A\n0,0 ;1,1\n", 2, "U+0041", "vertex 1, \"0,0 \", is not x,y or x,y,Ab"},
      {"[0041] A\nC00zz\n", 2, "U+0041", "\"C00zz\" is no reference to a glyph (CXXXX, in hexadecimal)"},
      {"[110000] big\n", 1, "", "\"[110000] big\" starts no glyph: [XXXX], the code point in hexadecimal"},
      {"[0041 A\n", 1, "", "\"[0041 A\" starts no glyph: [XXXX], the code point in hexadecimal"},
      {"# LetterSpacing: wide\n[0041]\n", 1, "", "LetterSpacing \"wide\" is not a number"},
      {"# nothing but comments\n", 1, "", "not a LibreCAD font: no glyph in it"},
      {"[0041] A\n" + std::string(kLongestLine + 1, '1') + "\n", 2, "U+0041", "a line of more than 1048576 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    try {
      ReadLffText(c.text, All);
      ADD_FAILURE() << "no error";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.glyph(), c.glyph);
      EXPECT_EQ(std::string(e.what()), c.what);
    }
  }
}

// Faults where they do no harm are passed over and said, as in fonts Debian ships: a glyph that is
// not converted, strokes after a glyph's end that belong to none.
TEST(LffReader, HarmlessFaultsArePassedOverAndSaid) {
  const std::string text = "[0041] A\n0,0;1,1\n\n2,2;3,3\n4,4;5,5\n\n[FF0C] x\n8.,1.41;8.;7.19,-1.41\n";
  const LffFont font = ReadLffText(text, [](char32_t c) { return c == 0x41; });
  const std::vector<std::string> expected = {
      "line 4: strokes outside a glyph (a glyph starts with a line [XXXX]) (passed over: they belong to none)",
      "line 8, glyph U+FF0C: vertex 2, \"8.\", is not x,y or x,y,Ab (passed over: the glyph is not converted)"};
  EXPECT_EQ(font.passedOver, expected);
  EXPECT_EQ(font.glyphs.at(0x41).strokes.size(), 1u);
  EXPECT_THROW(ReadLffText(text, All), SourceError);  // the broken glyph wanted: an error
}

TEST(LffReader, GlyphsComposedOfWhatIsMissingOrOfThemselvesAreLeftOut) {
  const LffFont font =
      ReadLffText("[0041] A\nC0042\n\n[0042] B\nC0041\n\n[0043] C\nC0099\n0,0;1,1\n\n[0044] D\n0,0;1,1\n", All);
  Glyph glyph;
  struct Case {
    char32_t code;
    std::string what;
  } cases[] = {
      {0x41, "it is composed of glyph U+0041, which is composed of it"},
      {0x43, "it is composed of glyph U+0099, which the font lacks"},
  };
  for (const Case& c : cases) {
    try {
      LffOutline(font, c.code, 0.01, glyph);
      ADD_FAILURE() << "no error";
    } catch (const GlyphLeftOut& e) {
      EXPECT_EQ(std::string(e.what()), c.what);
      EXPECT_EQ(e.glyph(), chr::CodePointName(c.code));
    }
  }
  LffOutline(font, 0x44, 0.01, glyph);
  EXPECT_EQ(glyph.points.size(), 2u);
}

// A glyph of more vertices than any record could draw from is not held in memory: it is checked to
// its end and left out (and so is one composed of it).
TEST(LffReader, AGlyphTooLongToHoldIsLeftOut) {
  std::string text = "[0041] A\n";
  const std::string stroke = "0,0;1,1;2,2;3,3;4,4;5,5;6,6;7,7\n";
  for (std::size_t i = 0; i <= kMostPoints / 8; ++i) text += stroke;
  text += "\n[00C4] A umlaut\nC0041\n\n[0042] B\n0,0;1,1\n";
  const LffFont font = ReadLffText(text, All);
  EXPECT_TRUE(font.glyphs.at(0x41).tooLong);
  EXPECT_TRUE(font.glyphs.at(0x41).strokes.empty());
  Glyph glyph;
  for (char32_t code : {U'A', U'\u00C4'}) {
    try {
      LffOutline(font, code, 0.01, glyph);
      ADD_FAILURE() << "no error";
    } catch (const GlyphLeftOut& e) {
      EXPECT_EQ(std::string(e.what()), "more than 1048576 points to draw");
      EXPECT_EQ(e.glyph(), chr::CodePointName(code));
    }
  }
  LffOutline(font, 'B', 0.01, glyph);
  EXPECT_EQ(glyph.points.size(), 2u);
}

const std::string kSvg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" >\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- <font> in a comment -->\n"
    "<metadata><![CDATA[ <glyph unicode=\"x\"/> ]]></metadata>\n"
    "<defs><svg:font xmlns:svg=\"http://www.w3.org/2000/svg\" horiz-adv-x=\"500\">\n"
    "<font-face units-per-em=\"1000\" ascent=\"800\" descent=\"-200\" font-family=\"T &amp; T\"/>\n"
    "<missing-glyph horiz-adv-x=\"500\"/>\n"
    "<glyph unicode=\"A\" horiz-adv-x=\"600\" d=\"M 0 0 L 300 700 L 600 0 M 100 300 H 500\"/>\n"
    "<glyph unicode=\"A\" d=\"M 0 0 L 1 1\"/>\n"   // a second A: the first counts
    "<glyph unicode=\"fi\" d=\"M 0 0 L 1 1\"/>\n"  // a ligature: not a character of its own
    "<glyph unicode=\"&#x22;\" d=\"m10,20l5-5 5,5z\"/>\n"
    "<glyph unicode='&#196;' d='M0 0V1e2h.5e2v-100'/>\n"
    "<glyph unicode=\"C\" d=\"M 0 0 C 0 100 100 100 100 0\"/>\n"
    "</svg:font></defs></svg>\n";

TEST(SvgFontReader, ReadsTheFirstGlyphOfEachCharacterAndItsPath) {
  const SvgFont font = ReadSvgFont(kSvg);
  EXPECT_EQ(font.family, "T & T");
  EXPECT_EQ(font.unitsPerEm, 1000);
  EXPECT_EQ(font.ascent, 800);
  EXPECT_EQ(font.descent, -200);
  EXPECT_EQ(font.defaultAdvance, 500);
  EXPECT_EQ(font.glyphCount, 4);
  ASSERT_EQ(font.glyphs.size(), 4u);
  EXPECT_EQ(font.glyphs.at('A').advance, 600);
  EXPECT_EQ(font.glyphs.at('A').line, 8);
  EXPECT_EQ(font.glyphs.at('"').advance, 500);

  struct Case {
    char32_t c;
    std::vector<std::tuple<double, double, bool>> points;
  } cases[] = {
      {'A', {{0, 0, true}, {300, 700, false}, {600, 0, false}, {100, 300, true}, {500, 300, false}}},
      // Relative commands, numbers run together, a closed path.
      {'"', {{10, 20, true}, {15, 15, false}, {20, 20, false}, {10, 20, false}}},
      {0xC4, {{0, 0, true}, {0, 100, false}, {50, 100, false}, {50, 0, false}}},
  };
  Glyph glyph;
  for (const Case& c : cases) {
    SvgOutline(font.glyphs.at(c.c), "G", 0.1, glyph);
    EXPECT_EQ(Points(glyph), c.points) << chr::CodePointName(c.c);
  }
  // The curve: lines within the tolerance of it, from its start to its end.
  SvgOutline(font.glyphs.at('C'), "C", 0.1, glyph);
  ASSERT_GT(glyph.points.size(), 4u);
  EXPECT_EQ(Points(glyph).back(), std::make_tuple(100.0, 0.0, false));
  double farthest = 0;
  for (int i = 0; i <= 1000; ++i) {
    const double t = i / 1000.0, u = 1 - t;
    const double x = 3 * u * t * t * 100 + t * t * t * 100, y = 3 * u * u * t * 100 + 3 * u * t * t * 100;
    double nearest = 1e9;
    for (std::size_t k = 1; k < glyph.points.size(); ++k) {
      const GlyphPoint &a = glyph.points[k - 1], &b = glyph.points[k];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double s = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      nearest = std::min(nearest, std::hypot(x - a.x - s * dx, y - a.y - s * dy));
    }
    farthest = std::max(farthest, nearest);
  }
  EXPECT_LE(farthest, 0.1);
}

TEST(SvgFontReader, FaultsNameTheLine) {
  const std::string head = "<svg><font horiz-adv-x=\"1\">\n";
  struct Case {
    std::string text;
    int line;
    std::string what;
  } cases[] = {
      {"<svg><glyph unicode=\"A\"/></svg>", 1, "not an SVG font: no <font> element in it"},
      {head + "<glyph unicode=\"A\">\n</font></svg>", 3, "</font> closes <glyph>"},
      {head + "<glyph unicode=\"A\" d=\"M 0 0\"", 2, "the file ends inside the tag <glyph>"},
      {head + "<glyph unicode=\"&nbsp;\"/></font></svg>", 2, "the entity \"&nbsp;\" is not one a font file may use"},
      {head + "<glyph unicode=\"A\" horiz-adv-x=\"wide\"/></font></svg>", 2,
       "<glyph> has horiz-adv-x=\"wide\", which is not a number"},
      {"<svg><font>\n<glyph unicode=\"A\"/></font></svg>", 2, "the glyph has no horiz-adv-x, and the font gives none"},
      {head + "<glyph unicode=\"\xC3\"/></font></svg>", 2, "a glyph's unicode=\"...\" is not UTF-8"},
      {head + "</font></svg><svg/>", 2, "a second root element <svg>"},
      {head + "</font>", 2, "the file ends with <svg> still open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ReadSvgFont(c.text);
      ADD_FAILURE() << "no error";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(std::string(e.what()), c.what);
    }
  }

  struct PathCase {
    std::string d, what;
  } paths[] = {
      {"M 0 0 Q 1 1 2 2",
       "path data, character 7: \"Q\" is not one of the commands a single-line font is read "
       "with (M, L, H, V, C, Z)"},
      {"M 0 0 L 1", "path data, character 10: the data ends where a number of command L belongs"},
      {"L 1 1", "path data, character 6: a line before any M"},
      {"10 10", "path data, character 1: a number where a command belongs"},
      {"M 0 0 Z 1 1", "path data, character 9: a number where a command belongs"},
      {"M 0 0 L x 1", "path data, character 9: a number of command L is missing"},
  };
  Glyph glyph;
  for (const PathCase& c : paths) {
    try {
      SvgOutline({.line = 7, .d = c.d, .advance = 1}, "U+0041", 0.1, glyph);
      ADD_FAILURE() << c.d;
    } catch (const SourceError& e) {
      EXPECT_EQ(e.line(), 7);
      EXPECT_EQ(e.glyph(), "U+0041");
      EXPECT_EQ(std::string(e.what()), c.what);
    }
  }
}

TEST(StrokeBuilder, ArcsStayWithinTheToleranceAndEndExactly) {
  for (double bulge : {0.1, 0.41421356, 1.0, -1.0, 3.0, -20.0}) {
    for (double tolerance : {0.25, 0.01}) {
      SCOPED_TRACE("bulge " + std::to_string(bulge) + ", tolerance " + std::to_string(tolerance));
      std::vector<GlyphPoint> points;
      StrokeBuilder strokes(points, tolerance);
      strokes.MoveTo(0, 0);
      strokes.ArcTo(10, 0, bulge);
      EXPECT_EQ(points.back().x, 10);
      EXPECT_EQ(points.back().y, 0);
      // The circle through both ends with that bulge: the sagitta is bulge x half the chord.
      const double sweep = 4 * std::atan(bulge), radius = 5 / std::sin(std::abs(sweep) / 2);
      const double centreY = (bulge > 0 ? 1 : -1) * (radius - std::abs(bulge) * 5);
      double widest = 0;
      for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i].x - 5, points[i].y - centreY), radius, 1e-9);
        // How far the chord to the previous point lies from the arc: at its middle.
        const double mx = (points[i].x + points[i - 1].x) / 2, my = (points[i].y + points[i - 1].y) / 2;
        widest = std::max(widest, radius - std::hypot(mx - 5, my - centreY));
      }
      EXPECT_LE(widest, tolerance);
      EXPECT_GT(widest, tolerance / 4);  // not more pieces than it takes
      // A positive bulge turns counter-clockwise: from (0, 0) to (10, 0) it goes below.
      EXPECT_LT(points[1].y * bulge, 0);
    }
  }
}

TEST(CodePage, EachCodeTakesItsCharacter) {
  struct Case {
    std::string name;
    int code;
    char32_t c;
  } cases[] = {
      {"1252", 0x80, 0x20AC}, {"1252", 0xDF, 0xDF},  {"1252", 0x81, 0},      {"1252", 0x0A, 0},
      {"CP1252", 0xC4, 0xC4}, {"437", 0x01, 0x263A}, {"cp437", 0x84, 0xE4},  {"437", 0x7F, 0x2302},
      {"850", 0xD5, 0x131},   {"1250", 0x8A, 0x160}, {"latin1", 0xA4, 0xA4}, {"Latin1", 0x80, 0},
  };
  for (const Case& c : cases) {
    const chr::CodePage* page = chr::FindCodePage(c.name);
    ASSERT_NE(page, nullptr) << c.name;
    EXPECT_EQ(page->chars[static_cast<std::size_t>(c.code)], c.c) << c.name << " " << c.code;
  }
  EXPECT_EQ(chr::FindCodePage("1253"), nullptr);
  EXPECT_EQ(chr::CodePageNames(), "437, 850, 1250, 1252, latin1");
  EXPECT_EQ(chr::Utf8(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(chr::Utf8(0x1F600), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace fntimport
