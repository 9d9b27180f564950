#pragma once
// Reads a LibreCAD font (".lff"), a text format in UTF-8.
//
// Lines starting with "#" are comments; before the first glyph they may say "# Key: value", of which
// LetterSpacing, WordSpacing and Name count. A glyph starts with "[XXXX]" (its code point in
// hexadecimal; a "#" or a second "[" before the digits is passed over, as some fonts write them),
// the character itself may follow. Each following line is one stroke: vertices "x,y" separated by
// ";"; a vertex "x,y,Ab" (also written "x,yAb") says that the segment ending at it is an arc of
// bulge b = tan(angle / 4), positive counter-clockwise. A line "CXXXX" draws glyph XXXX's strokes in
// front of the glyph's own (letters composed of others). An empty line ends the glyph. The first
// glyph of a code point counts; later ones are checked and passed over.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonttools/fntimport/outline.h"
#include "fonttools/fntimport/source_error.h"
#include "platform/dos/file_io.h"

namespace fntimport {

// The longest line read; a longer one is no font's.
inline constexpr std::size_t kLongestLine = 1 << 20;
// What a font says when its header does not: the spacing of LibreCAD's standard font.
inline constexpr double kDefaultLetterSpacing = 3;
inline constexpr double kDefaultWordSpacing = 6.75;
// How deep glyphs composed of glyphs composed of others may go.
inline constexpr std::size_t kMostReferenceDepth = 8;

struct LffVertex {
  double x = 0;
  double y = 0;
  double bulge = 0;  // of the segment that ends here
};

struct LffGlyph {
  int line = 0;
  std::vector<char32_t> references;  // in the order written
  std::vector<std::vector<LffVertex>> strokes;
  std::size_t vertices = 0;  // in the strokes kept
  bool tooLong = false;      // more than kMostPoints vertices: checked to its end, not kept, left out
};

struct LffFont {
  std::string name;
  double letterSpacing = kDefaultLetterSpacing;
  double wordSpacing = kDefaultWordSpacing;
  int glyphCount = 0;                             // every code point the file has a glyph for
  std::unordered_map<char32_t, LffGlyph> glyphs;  // the ones kept
  std::vector<std::string> passedOver;            // faults where they did no harm, "line N...: what"
};

// Reads the whole font, checking every line, and keeps the glyphs for which `wanted` is true with
// the glyphs they refer to. `open` gives the file from its start: it is read again when a kept
// glyph refers to one that was passed over, so memory holds only what is kept. Throws SourceError
// for a line of a kept glyph that cannot be read, naming the line and glyph; such a line in a glyph
// that is not kept, and strokes outside any glyph, are passed over and listed in `passedOver`.
LffFont ReadLff(const std::function<dos::TextReader()>& open, const std::function<bool(char32_t)>& wanted);

// The strokes of glyph `code` (which `font` keeps), with those of the glyphs it refers to in front,
// arcs drawn within `tolerance`; its advance is the right bound of the drawing plus the letter
// spacing. Throws GlyphLeftOut when it is composed of a glyph the font lacks, of itself through
// others, or deeper than kMostReferenceDepth, and when it has more than kMostPoints points to draw.
void LffOutline(const LffFont& font, char32_t code, double tolerance, Glyph& out);

}  // namespace fntimport
