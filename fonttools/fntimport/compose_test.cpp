// Letters composed from a base letter and a mark of the font: where the mark goes, what stands in
// for a mark the font lacks, and what is never composed.
#include "fonttools/fntimport/compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace fntimport {
namespace {

Glyph Strokes(std::initializer_list<std::initializer_list<std::pair<double, double>>> strokes, double advance) {
  Glyph g;
  for (const auto& stroke : strokes) {
    bool first = true;
    for (const auto& [x, y] : stroke) {
      g.points.push_back({x, y, first});
      first = false;
    }
  }
  g.advance = advance;
  return g;
}

// A font of a capital A (0..8 wide, 0..10 high), a small e, a full stop and whatever `more` adds.
std::map<char32_t, Glyph> Font(std::map<char32_t, Glyph> more = {}) {
  std::map<char32_t, Glyph> font = {
      {U'A', Strokes({{{0, 0}, {4, 10}, {8, 0}}, {{2, 5}, {6, 5}}}, 9)},
      {U'e', Strokes({{{0, 3}, {5, 3}, {3, 6}, {0, 3}, {4, 0}}}, 6)},
      {U'.', Strokes({{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}, 2)},
  };
  for (auto& [c, g] : more) font[c] = g;
  return font;
}

std::function<bool(char32_t, Glyph&)> Source(const std::map<char32_t, Glyph>& font) {
  return [&font](char32_t c, Glyph& out) {
    const auto it = font.find(c);
    if (it == font.end()) return false;
    out = it->second;
    return true;
  };
}

struct Box {
  double left, right, bottom, top;
};

// The box of the points from `from` on.
Box BoxFrom(const Glyph& g, std::size_t from) {
  Box b{1e9, -1e9, 1e9, -1e9};
  for (std::size_t i = from; i < g.points.size(); ++i) {
    b.left = std::min(b.left, g.points[i].x), b.right = std::max(b.right, g.points[i].x);
    b.bottom = std::min(b.bottom, g.points[i].y), b.top = std::max(b.top, g.points[i].y);
  }
  return b;
}

TEST(Compose, AMarkOfTheFontStandsCentredOverTheLetterATenthOfItsHeightAbove) {
  // The font's ¨: two short strokes, drawn somewhere of its own.
  const auto font = Font({{U'¨', Strokes({{{20, 7}, {20, 8}}, {{23, 7}, {23, 8}}}, 5)}});
  Glyph ae;
  ASSERT_TRUE(ComposeLetter(U'Ä', Source(font), ae));
  const Glyph& a = font.at(U'A');
  // A as it is, then the two strokes of the mark, each a stroke of its own.
  ASSERT_EQ(ae.points.size(), a.points.size() + 4);
  EXPECT_TRUE(std::equal(a.points.begin(), a.points.end(), ae.points.begin(), [](const auto& p, const auto& q) {
    return p.x == q.x && p.y == q.y && p.startsStroke == q.startsStroke;
  }));
  EXPECT_TRUE(ae.points[a.points.size()].startsStroke);
  EXPECT_TRUE(ae.points[a.points.size() + 2].startsStroke);
  EXPECT_EQ(ae.advance, a.advance);
  const Box mark = BoxFrom(ae, a.points.size());
  EXPECT_DOUBLE_EQ((mark.left + mark.right) / 2, 4);  // over A's middle
  EXPECT_DOUBLE_EQ(mark.bottom, 10 + 1);              // a tenth of A's height above its top
  EXPECT_DOUBLE_EQ(mark.top - mark.bottom, 1);        // its own size
}

TEST(Compose, WithoutADiaeresisTwoOfTheFontsDotsStandInForIt) {
  const auto font = Font();
  Glyph ee;
  ASSERT_TRUE(ComposeLetter(U'ë', Source(font), ee));
  const Glyph& e = font.at(U'e');
  ASSERT_EQ(ee.points.size(), e.points.size() + 10);
  const Box dots = BoxFrom(ee, e.points.size());        // both dots
  const Box second = BoxFrom(ee, e.points.size() + 5);  // the right one
  // Apart by more than a dot (each is 1 wide), symmetric about e's middle (2.5), above its top (6).
  EXPECT_GT(second.left - (dots.left + 1), 1);
  EXPECT_DOUBLE_EQ((dots.left + dots.right) / 2, 2.5);
  EXPECT_GT(dots.bottom, 6);
  // Without its base letter there is nothing to compose.
  EXPECT_FALSE(ComposeLetter(U'ä', Source(font), ee));
}

TEST(Compose, WhatCannotBeComposedIsLeftAlone) {
  const auto font = Font({{U's', Strokes({{{0, 0}, {3, 3}}}, 4)}, {U'´', Strokes({{{0, 0}, {1, 2}}}, 2)}});
  Glyph out;
  for (char32_t c : {U'ß', U'Æ', U'Ø', U'Ł', U'é' /* e and ´: composed */, U'Ç' /* no C, no ¸ */, U'ñ', U'x'}) {
    const bool composed = ComposeLetter(c, Source(font), out);
    EXPECT_EQ(composed, c == U'é') << static_cast<unsigned>(c);
  }
  // A mark of a character's size (an ASCII ^ of the letter's height) is drawn smaller.
  const auto carets = Font({{U'^', Strokes({{{0, 0}, {6, 9}, {12, 0}}}, 12)}});
  ASSERT_TRUE(ComposeLetter(U'Â', Source(carets), out));
  const Box hat = BoxFrom(out, carets.at(U'A').points.size());
  EXPECT_NEAR(hat.top - hat.bottom, 10.0 / 3, 1e-9);
  // An arrow is no circumflex.
  const auto arrows = Font({{U'^', Strokes({{{0, 0}, {2, 2}, {4, 0}}, {{2, 2}, {2, -8}}}, 5)}});
  EXPECT_FALSE(ComposeLetter(U'Â', Source(arrows), out));
}

TEST(Compose, SameDrawingComparesStrokesAndAdvance) {
  const Glyph a = Strokes({{{0, 0}, {1, 1}}}, 2);
  EXPECT_TRUE(SameDrawing(a, Strokes({{{0, 0}, {1, 1}}}, 2)));
  EXPECT_FALSE(SameDrawing(a, Strokes({{{0, 0}, {1, 1}}}, 3)));
  EXPECT_FALSE(SameDrawing(a, Strokes({{{0, 0}}, {{1, 1}}}, 2)));
  EXPECT_FALSE(SameDrawing(a, Strokes({{{0, 0}, {1, 2}}}, 2)));
}

}  // namespace
}  // namespace fntimport
