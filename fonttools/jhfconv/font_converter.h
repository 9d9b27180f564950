#pragma once
// Turns the glyphs of a Hershey font into the records of a vector font (.chr).
//
// Geometry: a glyph's origin is its left bound on the baseline, which the Hershey fonts put at
// y = 9 (a Roman capital spans y = -12 to 9). A point (x, y) goes to the grid point
// ((x - left) x scale, (9 - y) x scale), each coordinate rounded to the nearest whole number
// (halves to even) as itself, so strokes that meet in the source meet on the grid. Each stroke is
// a pen-up move to its first point and one pen-down path through the others: a displacement
// (command 8) for a single line, a displacement list (command 9) for more. A move that does not fit
// a displacement byte is split into equal steps along its own line. The glyph ends with a pen-up
// move to (width + spacing, 0), where width is (right - left) x scale rounded; its advance is
// that x in 1/100 units.
//
// The font: the header record (ascent and descent: how far the glyphs of the font reach above
// and below the baseline), the line feed (code 10: a pen-up move down by ascent + descent, plus
// the same 6/127 of that as FNTCONV's line feed leaves between lines), then the glyphs in file
// order, from the first code on, passing over code 10. Codes end at 254 (255 holds data, never a
// glyph): glyphs after that are read and checked but left out.

#include <cstdint>
#include <string>
#include <vector>

#include "fonttools/format/chr_format.h"
#include "fonttools/jhfconv/hershey_reader.h"
#include "platform/dos/file_io.h"

namespace jhfconv {

inline constexpr int kBaselineY = 9;
inline constexpr int kLastCode = 254;
// What FNTCONV's line feed adds to its 127-unit cell: 6 units.
inline constexpr int kLineGapPer127 = 6;

struct ConvertOptions {
  double scale = 4;  // grid units per Hershey unit
  int firstCode = 32;
  int spacing = 0;  // grid units added to every glyph's width
};

// Appends the displacement pairs (dx, dy bytes, two's complement) of a move of (dx, dy) grid units:
// one pair when it fits -127..127, otherwise the fewest equal steps along the move's own line that
// do (each end rounded from the exact line, so the steps add up to the move exactly). A move of
// (0, 0) appends nothing.
void AppendMove(std::vector<std::uint8_t>& bytes, int dx, int dy);

// The record of one glyph at code `code`. Throws HersheyError (naming the glyph and its first line)
// when the glyph does not fit a record: an advance beyond the signed 16-bit field (more than
// 327.67 units) or more than chr::kMaxWrittenShapeBytes shape bytes.
chr::CharRecord GlyphRecord(const HersheyGlyph& glyph, std::uint8_t code, const ConvertOptions& options);

struct HersheyFont {
  std::vector<chr::CharRecord> records;  // header, line feed, then the glyphs
  int glyphsRead = 0;
  int glyphsWritten = 0;
  int firstCode = 0;  // of the glyphs written
  int lastCode = 0;
  std::string firstLeftOut;  // the number of the first glyph left out past code 254
  int firstLeftOutLine = 0;
  int ascent = 0;  // as the glyphs reach; the header holds at most 255
  int descent = 0;
  int lineFeed = 0;  // how far the line feed moves down
};

// Reads every glyph of `input` and makes the font's records. Throws HersheyError for a record that
// cannot be read or a glyph that does not fit, and for a file without a single glyph.
HersheyFont ConvertFont(dos::TextReader& input, const ConvertOptions& options);

// The signature and the records.
void WriteFont(dos::ByteWriter& out, const HersheyFont& font);

}  // namespace jhfconv
