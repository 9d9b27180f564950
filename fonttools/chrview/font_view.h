#pragma once
// A font as CHRVIEW sees it, and the two pictures it draws of it: a sheet of every character, or a
// text laid out as the CAD product lays it out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <set>
#include <string>
#include <vector>

#include "fonttools/chrview/shape_renderer.h"
#include "platform/dos/file_io.h"

namespace chrview {

struct FontView {
  std::vector<chr::CharRecord> records;  // in file order, the header record included
  bool hasHeader = false;                // the first record is the font header (code 0)
  int ascent = 0;
  int descent = 0;
  std::vector<std::string> damage;  // why the font could not be read whole
  // The position in `records` of the first drawable record of each code (kNone when there is none),
  // filled by LoadFont: every subshape call looks a code up, so a lookup must not walk the font.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::array<std::size_t, 256> firstOf = [] {
    std::array<std::size_t, 256> none;
    none.fill(kNone);
    return none;
  }();

  // Codes 0 and 255 hold data, not pen commands: they are never drawn.
  static bool IsDrawable(std::uint8_t code) { return code != chr::kFontHeaderCode && code != chr::kUninterpretedCode; }
  // The first drawable record of `code`, as a reader walking the font finds it; null when none.
  const chr::CharRecord* Find(std::uint8_t code) const;
};

// Reads a font into an empty FontView. False (with the reason in `damage`) when it is not a font at
// all; a font cut off inside a record keeps what could be read of that record.
bool LoadFont(dos::ByteReader& in, FontView& font);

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

// The sheet: every drawable record in a grid of 16 columns, each cell labelled with its code (and
// the character where it is printable), the origin and the advance marked.
void DrawSheet(const FontView& font, ProblemList& problems, const SvgSink& sink);
// `text` laid out from the origin: each character drawn at the pen position and advanced by its
// advance; at a line break the pen goes back to the start of the line and then moves as the
// line-feed character (code 10) moves it. Each character is drawn once the picture's bounds are
// known and goes straight to `sink`, so memory does not grow with the text.
void DrawText(const FontView& font, const std::string& text, ProblemList& problems, const SvgSink& sink);

// The same, collected in one string.
std::string DrawSheet(const FontView& font, ProblemList& problems);
std::string DrawText(const FontView& font, const std::string& text, ProblemList& problems);

}  // namespace chrview
