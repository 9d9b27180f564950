#pragma once
// A font as CHRVIEW sees it, and the two pictures it draws of it: a sheet of every character, or a
// text laid out as the CAD product lays it out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <set>
#include <string>
#include <vector>

#include "fonttools/chrview/shape_renderer.h"
#include "fonttools/format/code_page.h"
#include "platform/dos/file_io.h"

namespace chrview {

// A font read from its file as it is drawn. Opening it reads the record headers once; the records
// themselves are not kept: an index holds where each code's first record lies, and a record is read
// back from the file when it is drawn or called as a subshape (the last few stay in a small cache).
// Memory does not grow with the font.
class FontView {
 public:
  bool hasHeader = false;  // the first record is the font header (code 0)
  int ascent = 0;
  int descent = 0;
  std::vector<std::string> damage;  // why the font could not be read whole
  std::size_t drawableRecords = 0;  // records with a drawable code, as the sheet draws them
  int widestAdvance = 0;            // the largest advance of those, 1/100 shape units (0 at least)

  // Codes 0 and 255 hold data, not pen commands: they are never drawn.
  static bool IsDrawable(std::uint8_t code) { return code != chr::kFontHeaderCode && code != chr::kUninterpretedCode; }
  // The first drawable record of `code`, as a reader walking the font finds it; null when none.
  // The record stays valid as long as the pointer is held.
  std::shared_ptr<const chr::CharRecord> Find(std::uint8_t code) const;
  // Whether `code` has a drawable record, and the advance of the first (read from the index).
  bool Has(std::uint8_t code) const { return IsDrawable(code) && index_[code].present; }
  std::int16_t AdvanceOf(std::uint8_t code) const { return index_[code].advance; }
  // Calls `visit` with every record in file order, the header record included; a record cut off
  // by the end of the file comes last, with what could be read of it. The record passed is reused
  // from call to call.
  void ForEachRecord(const std::function<void(const chr::CharRecord&)>& visit) const;

 private:
  friend bool LoadFont(dos::ByteReader in, FontView& font);
  struct Entry {
    std::uint64_t offset = 0;  // where the record starts in the reader
    std::int16_t advance = 0;
    bool present = false;
  };
  static constexpr std::size_t kCacheBytes = 1 << 20;

  mutable std::optional<dos::ByteReader> in_;
  std::uint64_t firstRecord_ = 0;
  std::size_t records_ = 0;
  std::array<Entry, 256> index_{};
  mutable std::array<std::shared_ptr<const chr::CharRecord>, 256> cache_{};
  mutable std::size_t cachedBytes_ = 0;
};

// Opens a font for drawing into an empty FontView, which keeps `in` to read the records from.
// False (with the reason in `damage`) when it is not a font at all; a font cut off inside a record
// keeps what could be read of that record. A reader that cannot seek (a pipe) is read into memory
// first.
bool LoadFont(dos::ByteReader in, FontView& font);

// Problems met while drawing, each listed once, in the order first met.
class ProblemList {
 public:
  void Add(const std::vector<Problem>& problems);
  void Add(const std::string& message);
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
  std::set<std::string> seen_;
};

// Receives the SVG piece by piece, in order.
using SvgSink = std::function<void(std::string_view)>;

// Both pictures are 4 pixels to the shape unit, or fewer where that makes them wider than
// kMaxPictureWidth pixels; the viewBox holds the whole drawing in shape units, so a viewer can zoom
// in without loss.
inline constexpr double kPixelsPerUnit = 4;
inline constexpr double kMaxPictureWidth = 1600;

// The sheet: every drawable record in a grid of 16 columns, each cell labelled with its code and,
// where the code stands for a printable character in `page` (ASCII alone without one), that
// character and its U+ number; the origin and the advance marked.
// The font is read once more as the sheet is drawn.
void DrawSheet(const FontView& font, ProblemList& problems, const SvgSink& sink, const chr::CodePage* page = nullptr);
// `text` laid out from the origin: each character drawn at the pen position and advanced by its
// advance; at a line break the pen goes back to the start of the line and then moves as the
// line-feed character (code 10) moves it. Each character is drawn once the picture's bounds are
// known and goes straight to `sink`, so memory does not grow with the text.
// `capHeight` (above 0) sets the picture's scale so that the font's ascent, as its header states it
// (FNTSIZE changes that), is that many pixels.
void DrawText(const FontView& font, const std::string& text, ProblemList& problems, const SvgSink& sink,
              double capHeight = 0);

// The same, collected in one string.
std::string DrawSheet(const FontView& font, ProblemList& problems, const chr::CodePage* page = nullptr);
std::string DrawText(const FontView& font, const std::string& text, ProblemList& problems, double capHeight = 0);

}  // namespace chrview
