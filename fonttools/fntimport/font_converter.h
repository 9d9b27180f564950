#pragma once
// Turns glyphs into the records of a vector font (.chr), whatever font they were read from.
//
// Geometry: a glyph point (x, y) goes to the grid point (x x scale, y x scale), each coordinate
// rounded to the nearest whole number (halves to even) as itself, so strokes that meet in the
// source meet on the grid. Each stroke is a pen-up move to its first point and one pen-down path
// through the others: a displacement (command 8) for a single line, a displacement list (command 9)
// for more; strokes that meet end to start make one path. A move that does not fit a displacement
// byte is split into equal steps along its own line. The glyph ends with a pen-up move to
// (width + spacing, 0), where width is the advance x scale rounded; its advance is that x in 1/100
// units.
//
// The font: the header record (ascent and descent: how far the glyphs of the font reach above and
// below the baseline), the line feed (code 10: a pen-up move down by ascent + descent, plus the
// same 6/127 of that as FNTCONV's line feed leaves between lines), then the glyphs in the order
// they were added. Codes end at 254 (255 holds data, never a glyph).
//
// A Hershey glyph's origin is its left bound on the baseline, which the Hershey fonts put at y = 9
// (a Roman capital spans y = -12 to 9), and its advance is its right bound less its left bound.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fonttools/fntimport/hershey_reader.h"
#include "fonttools/fntimport/outline.h"
#include "fonttools/format/chr_format.h"
#include "fonttools/format/code_page.h"
#include "platform/dos/file_io.h"

namespace fntimport {

inline constexpr int kBaselineY = 9;
inline constexpr int kLastCode = 254;
// What FNTCONV's line feed adds to its 127-unit cell: 6 units.
inline constexpr int kLineGapPer127 = 6;
// The longest move down a line feed record holds: its pen up, list and end bytes, and pairs of at
// most 127 units each.
inline constexpr int kLongestLineFeed = static_cast<int>((chr::kMaxWrittenShapeBytes - 5) / 2) * 127;

struct ConvertOptions {
  double scale = 4;  // grid units per source unit
  int firstCode = 32;
  int spacing = 0;      // grid units added to every glyph's width
  bool compose = true;  // letters the font lacks are drawn from their base letter and a mark it has
};

// Appends the displacement pairs (dx, dy bytes, two's complement) of a move of (dx, dy) grid units:
// one pair when it fits -127..127, otherwise the fewest equal steps along the move's own line that
// do (each end rounded from the exact line, so the steps add up to the move exactly). A move of
// (0, 0) appends nothing.
void AppendMove(std::vector<std::uint8_t>& bytes, int dx, int dy);

// A Hershey glyph with its origin at its left bound on the baseline, y upward.
void HersheyOutline(const HersheyGlyph& glyph, Glyph& out);

// The record of one glyph at code `code`. Throws SourceError (naming the glyph and its first line)
// when the glyph does not fit a record: an advance beyond the signed 16-bit field (more than
// 327.67 units) or more than chr::kMaxWrittenShapeBytes shape bytes.
chr::CharRecord GlyphRecord(const Glyph& glyph, std::uint8_t code, const ConvertOptions& options);
chr::CharRecord GlyphRecord(const HersheyGlyph& glyph, std::uint8_t code, const ConvertOptions& options);

// A font as it is made: the header and the line feed, then the glyphs.
struct ImportedFont {
  std::vector<chr::CharRecord> records;  // header, line feed, then the glyphs
  int glyphsWritten = 0;
  int firstCode = 0;  // of the glyphs written
  int lastCode = 0;
  int ascent = 0;  // as the glyphs reach; the header holds at most 255
  int descent = 0;
  int lineFeed = 0;  // how far the line feed moves down
};

// Collects the glyphs' records and the extents of their points.
class FontBuilder {
 public:
  explicit FontBuilder(const ConvertOptions& options);
  // Adds the record of `glyph` at `code`; throws SourceError when it does not fit one (nothing is
  // added then).
  void Add(const Glyph& glyph, std::uint8_t code);
  // Converts `glyph` only to see that it fits a record: throws SourceError when it does not.
  void Check(const Glyph& glyph);
  // The font with its header and line feed.
  ImportedFont Finish();

 private:
  const ConvertOptions& options_;
  ImportedFont font_;
  int highest_ = 0, lowest_ = 0;  // grid y of the glyphs' points, above and below the baseline
};

struct HersheyFont : ImportedFont {
  int glyphsRead = 0;
  std::string firstLeftOut;  // the number of the first glyph left out past code 254
  int firstLeftOutLine = 0;
};

// Reads every glyph of a Hershey font and makes the font's records, the glyphs taking codes in file
// order from options.firstCode on, passing over the line feed. Throws SourceError for a record that
// cannot be read or a glyph that does not fit, and for a file without a single glyph.
HersheyFont ConvertFont(dos::TextReader& input, const ConvertOptions& options);

// The signature and the records.
void WriteFont(dos::ByteWriter& out, const ImportedFont& font);

}  // namespace fntimport
