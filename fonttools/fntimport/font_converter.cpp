#include "fonttools/fntimport/font_converter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "fonttools/format/pen_commands.h"
#include "fonttools/format/rounding.h"

namespace fntimport {

namespace {

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(value)); }

// Far beyond any glyph: a point out there makes a glyph too long for a record, and keeps the
// arithmetic in range.
constexpr double kFarthestGrid = 1'000'000;

// Source units times the scale, rounded, halves to even. Fonts write decimals, which binary reals
// hold only nearly: 1.35 + 2.7 is 4.050000000000001. A product within a billionth of a half is
// taken as the half it stands for, so ties break as they do on paper.
inline int Grid(double units, double scale) {
  const double value = units * scale;
  if (!(std::abs(value) < kFarthestGrid))
    return value < 0 ? static_cast<int>(-kFarthestGrid) : static_cast<int>(kFarthestGrid);
  double rounded = chr::RoundHalfEven(value);
  const double off = value - rounded;
  if (std::abs(std::abs(off) - 0.5) < 1e-9) rounded = chr::RoundHalfEven(rounded + (off > 0 ? 0.5 : -0.5));
  return static_cast<int>(rounded);
}

// Room for the shape bytes of one glyph, reused from glyph to glyph: a record's worth.
struct ShapeBuffer {
  std::array<std::uint8_t, chr::kMaxWrittenShapeBytes> data;
  std::size_t size = 0;  // may be more than data holds: then the glyph is too long for a record
  const std::uint8_t* begin() const { return data.data(); }
  const std::uint8_t* end() const { return data.data() + std::min(size, data.size()); }
};

// Puts the shape bytes of one glyph into a ShapeBuffer's room: what fits is kept, the rest only
// counted. A local object whose count the compiler keeps in a register: a count in memory would be
// reloaded after every byte stored, as a byte store may alias anything.
class ShapeWriter {
 public:
  explicit ShapeWriter(ShapeBuffer& buffer) : data_(buffer.data.data()) {}
  void Put(std::uint8_t byte) {
    if (size_ < kCapacity) data_[size_] = byte;
    ++size_;
  }
  // Two bytes at once, one check: the displacement pair of a line.
  void PutPair(std::uint8_t first, std::uint8_t second) {
    if (size_ + 2 <= kCapacity) {
      data_[size_] = first;
      data_[size_ + 1] = second;
    }
    size_ += 2;
  }
  std::size_t size() const { return size_; }
  // Changes the byte at `at`, which was put (when it was kept).
  void Set(std::size_t at, std::uint8_t byte) {
    if (at < kCapacity) data_[at] = byte;
  }

 private:
  static constexpr std::size_t kCapacity = chr::kMaxWrittenShapeBytes;
  std::uint8_t* data_;
  std::size_t size_ = 0;
};

struct VectorSink {
  std::vector<std::uint8_t>& bytes;
  void Put(std::uint8_t byte) { bytes.push_back(byte); }
};

// The displacement pairs of a move too long for one pair (AppendMove).
template <typename Out>
void AppendSplitSteps(Out& out, int dx, int dy) {
  chr::ForEachDisplacementStep(dx, dy, [&](int sx, int sy, bool) {
    out.Put(Byte(sx));
    out.Put(Byte(sy));
  });
}

// The displacement pairs of a move (AppendMove): one pair for almost every line of a font.
template <typename Out>
inline void AppendSteps(Out& out, int dx, int dy) {
  if (std::abs(dx) <= chr::kLargestDisplacement && std::abs(dy) <= chr::kLargestDisplacement) {
    if (dx == 0 && dy == 0) return;
    out.Put(Byte(dx));
    out.Put(Byte(dy));
    return;
  }
  AppendSplitSteps(out, dx, dy);
}

// A move as one displacement (8) when it fits a pair, else as a displacement list (9).
template <typename Out>
inline void AppendCommandMove(Out& out, int dx, int dy) {
  if (std::abs(dx) <= chr::kLargestDisplacement && std::abs(dy) <= chr::kLargestDisplacement) {
    out.Put(chr::kDisplacement);
    out.Put(Byte(dx));
    out.Put(Byte(dy));
    return;
  }
  out.Put(chr::kDisplacementList);
  AppendSteps(out, dx, dy);
  out.Put(0);
  out.Put(0);
}

struct GridPoint {
  int x, y;
  bool operator==(const GridPoint&) const = default;
};

// The pen commands of the strokes of `glyph`, with `grid` taking a point to the grid. Returns
// where the pen ends.
template <typename GridFn>
GridPoint AppendStrokes(const Glyph& glyph, GridFn gridPoint, ShapeWriter& bytes) {
  // Strokes that meet end to start make one path: CHRVIEW and the product draw it with the pen
  // down throughout, and it needs no pen commands between them. A path is opened as a
  // displacement list (9) and closed with its 0,0 pair, or made a single displacement (8) when it
  // is one pair.
  GridPoint pen{0, 0};
  std::size_t listAt = 0;  // where the open path's command byte is; 0 when no path is open
  auto closePath = [&] {
    if (listAt == 0) return;
    if (bytes.size() - listAt == 3) {
      bytes.Set(listAt, chr::kDisplacement);
    } else {
      bytes.Put(0);
      bytes.Put(0);
    }
    listAt = 0;
  };
  // One pass over the points: a stroke's pen-up move is written with its first line, so a stroke
  // whose points all round to one gets no move and draws nothing; a line that rounds to no length
  // is left out (a 0,0 pair would end the displacement list).
  GridPoint from{0, 0}, at{0, 0};
  bool strokeStarted = false;  // the current stroke has drawn a line
  for (const GlyphPoint& p : glyph.points) {
    const GridPoint to = gridPoint(p);
    if (p.startsStroke) {
      from = at = to;
      strokeStarted = false;
      continue;
    }
    if (to == at) continue;
    if (!strokeStarted) {
      strokeStarted = true;
      if (!(from == pen)) {
        closePath();
        bytes.Put(chr::kPenUp);
        AppendCommandMove(bytes, from.x - pen.x, from.y - pen.y);
      }
      if (listAt == 0) {
        bytes.Put(chr::kPenDown);
        bytes.Put(chr::kDisplacementList);
        listAt = bytes.size() - 1;
      }
    }
    const int dx = to.x - at.x, dy = to.y - at.y;
    if (std::abs(dx) <= chr::kLargestDisplacement && std::abs(dy) <= chr::kLargestDisplacement) {
      bytes.PutPair(Byte(dx), Byte(dy));  // almost every line of a font
    } else {
      AppendSplitSteps(bytes, dx, dy);
    }
    at = pen = to;
  }
  closePath();
  return pen;
}

// Makes the shape of `glyph` in `buffer` and returns its width with the spacing. Throws
// SourceError for a glyph that does not fit a record.
int GlyphShape(const Glyph& glyph, const ConvertOptions& options, ShapeBuffer& buffer) {
  ShapeWriter bytes(buffer);
  // Whole units at a whole scale (a Hershey font at the default 4): a grid point is an exact product.
  const int factor = static_cast<int>(options.scale);
  const double scale = options.scale;
  const GridPoint pen = glyph.wholeUnits && scale == factor
                            ? AppendStrokes(
                                  glyph,
                                  [&](const GlyphPoint& p) {
                                    return GridPoint{static_cast<int>(p.x) * factor, static_cast<int>(p.y) * factor};
                                  },
                                  bytes)
                            : AppendStrokes(
                                  glyph,
                                  [&](const GlyphPoint& p) {
                                    return GridPoint{Grid(p.x, scale), Grid(p.y, scale)};
                                  },
                                  bytes);
  const int width = Grid(glyph.advance, options.scale) + options.spacing;
  if (width * 100 < -32768 || width * 100 > 32767) {
    throw GlyphLeftOut(glyph.line, glyph.name,
                       "an advance of " + std::to_string(width) +
                           " units, beyond the 327 a record holds: use a smaller --scale or --spacing");
  }
  if (pen.x != width || pen.y != 0) {
    bytes.Put(chr::kPenUp);
    AppendCommandMove(bytes, width - pen.x, -pen.y);
  }
  bytes.Put(chr::kEndOfShape);
  buffer.size = bytes.size();
  if (buffer.size > chr::kMaxWrittenShapeBytes) {
    throw GlyphLeftOut(glyph.line, glyph.name,
                       std::to_string(buffer.size) + " shape bytes, more than the " +
                           std::to_string(chr::kMaxWrittenShapeBytes) + " a character holds: use a smaller --scale");
  }
  return width;
}

}  // namespace

void AppendMove(std::vector<std::uint8_t>& bytes, int dx, int dy) {
  VectorSink out{bytes};
  AppendSteps(out, dx, dy);
}

void HersheyOutline(const HersheyGlyph& glyph, Glyph& out) {
  out.name = glyph.number;
  out.line = glyph.line;
  out.advance = glyph.right - glyph.left;
  out.wholeUnits = true;
  out.points.resize(glyph.points.size());
  GlyphPoint* to = out.points.data();
  for (const HersheyPoint& p : glyph.points) {
    *to++ = {static_cast<double>(p.x - glyph.left), static_cast<double>(kBaselineY - p.y), p.startsStroke};
  }
}

chr::CharRecord GlyphRecord(const Glyph& glyph, std::uint8_t code, const ConvertOptions& options) {
  chr::CharRecord record;
  record.charCode = code;
  ShapeBuffer bytes;
  record.advance = static_cast<std::int16_t>(GlyphShape(glyph, options, bytes) * 100);
  record.shapeBytes.assign(bytes.begin(), bytes.end());
  return record;
}

chr::CharRecord GlyphRecord(const HersheyGlyph& glyph, std::uint8_t code, const ConvertOptions& options) {
  Glyph outline;
  HersheyOutline(glyph, outline);
  return GlyphRecord(outline, code, options);
}

FontBuilder::FontBuilder(const ConvertOptions& options) : options_(options) {
  font_.records.resize(2);  // the header and the line feed, once the extents are known
}

void FontBuilder::Check(const Glyph& glyph) {
  ShapeBuffer shape;
  GlyphShape(glyph, options_, shape);
}

void FontBuilder::Add(const Glyph& glyph, std::uint8_t code) {
  font_.records.push_back(GlyphRecord(glyph, code, options_));
  double highest = 0, lowest = 0;  // the extents in source units, then on the grid: the scale is above 0
  for (const GlyphPoint& p : glyph.points) {
    highest = std::max(highest, p.y);
    lowest = std::min(lowest, p.y);
  }
  highest_ = std::max(highest_, Grid(highest, options_.scale));
  lowest_ = std::min(lowest_, Grid(lowest, options_.scale));
  if (font_.glyphsWritten++ == 0) font_.firstCode = code;
  font_.lastCode = code;
}

ImportedFont FontBuilder::Finish() {
  ImportedFont& font = font_;
  font.ascent = highest_;
  font.descent = -lowest_;
  const int height = font.ascent + font.descent;
  font.lineFeed = height + static_cast<int>(chr::RoundHalfEven(height * static_cast<double>(kLineGapPer127) / 127));
  // Glyphs reaching absurdly far (far beyond the 255 units the header holds, which is warned of)
  // could ask for a line feed longer than its record holds: it goes as far as one can.
  font.lineFeed = std::min(font.lineFeed, kLongestLineFeed);
  font.records[0] = {chr::kFontHeaderCode,
                     0,
                     {static_cast<std::uint8_t>(std::min(font.ascent, 255)),
                      static_cast<std::uint8_t>(std::min(font.descent, 255)), 0, chr::kEndOfShape}};
  std::vector<std::uint8_t> lineFeed = {chr::kPenUp, chr::kDisplacementList};
  AppendMove(lineFeed, 0, -font.lineFeed);
  lineFeed.insert(lineFeed.end(), {0, 0, chr::kEndOfShape});
  font.records[1] = {chr::kLineFeedCode, 0, std::move(lineFeed)};
  return std::move(font_);
}

HersheyFont ConvertFont(dos::TextReader& input, const ConvertOptions& options) {
  HersheyFont font;
  FontBuilder builder(options);
  HersheyReader reader(input);
  HersheyGlyph glyph;
  Glyph outline;
  int code = options.firstCode;
  int firstLine = 0;
  while (reader.Next(glyph)) {
    if (font.glyphsRead++ == 0) firstLine = glyph.line;
    if (code == chr::kLineFeedCode) ++code;
    HersheyOutline(glyph, outline);
    if (code > kLastCode) {
      // Left out, but read and converted all the same: a font is written only from a file that is
      // whole, and a glyph that would not fit is named whichever code it would have had.
      builder.Check(outline);
      if (font.firstLeftOut.empty()) {
        font.firstLeftOut = glyph.number;
        font.firstLeftOutLine = glyph.line;
      }
      continue;
    }
    builder.Add(outline, static_cast<std::uint8_t>(code));
    ++code;
  }
  if (font.glyphsRead == 0) throw SourceError(std::max(firstLine, 1), "", "not a Hershey font: no glyph in it");
  static_cast<ImportedFont&>(font) = builder.Finish();
  return font;
}

void WriteFont(dos::ByteWriter& out, const ImportedFont& font) {
  chr::WriteSignature(out);
  for (const chr::CharRecord& record : font.records) chr::WriteCharRecord(out, record);
}

}  // namespace fntimport
