#pragma once
// Reads a single-line SVG font: the first <font> element of an SVG file, its horiz-adv-x, its
// <font-face> (units-per-em, ascent, descent, font-family) and its <glyph> elements. A glyph's
// unicode attribute names its character (a glyph of several characters, a ligature, is passed
// over), horiz-adv-x its advance (else the font's), d its strokes: path data with M, L, H, V, C and Z,
// absolute and relative, y upward. Where a font has two glyphs for one character the first counts,
// as SVG renderers do.

#include <string>
#include <string_view>
#include <unordered_map>

#include "fonttools/fntimport/outline.h"
#include "fonttools/fntimport/source_error.h"

namespace fntimport {

// The largest SVG font read: far beyond any real one (they are a few hundred kilobytes).
inline constexpr std::size_t kLargestSvgFont = 256u << 20;

struct SvgGlyph {
  int line = 0;
  std::string d;
  double advance = 0;
};

struct SvgFont {
  std::string family;
  double unitsPerEm = 1000;
  double ascent = 0;
  double descent = 0;         // as the font writes it: below the baseline is negative
  double defaultAdvance = 0;  // the font's horiz-adv-x
  int glyphCount = 0;         // of single characters, the second of a character not counted
  std::unordered_map<char32_t, SvgGlyph> glyphs;
};

// Reads the font from the whole file's text. Throws SourceError for a file that is no well-formed
// XML, has no <font> element, an attribute that is no number, a unicode that is no UTF-8, or a glyph
// without an advance where the font gives none.
SvgFont ReadSvgFont(std::string_view text);

// The strokes of `glyph`, cubic curves drawn within `tolerance`. Throws SourceError (naming the
// glyph `name`) for path data that cannot be read, GlyphLeftOut for more than kMostPoints points.
void SvgOutline(const SvgGlyph& glyph, const std::string& name, double tolerance, Glyph& out);

}  // namespace fntimport
