#pragma once
// Converts a digitized user font (".fnt") into shape text for SHPCOMP.
//
// The ".fnt" text: every line holds an 8-column name field and four reals x1 y1 x2 y2 separated by
// blanks (the rest of the line is ignored). The first five lines are reference lines: line 1 gives
// the drawing field xmin = x1 .. xmax = x2, line 4 the origin's X0 (x1), line 5 its Y0 (y1). Every
// later line is one straight stroke of the character named by its name field; a run of lines with
// the same name field is one character, whose code is the name's first byte.
//
// Every point goes onto the grid as itself, relative to the origin, and a stroke's extent is the
// difference of its two rounded end points: strokes that meet in the drawing meet on the grid, and
// a line traced in many short strokes keeps its whole length.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/file_io.h"

namespace fntconv {

inline constexpr double GridStep = 0.02;  // input units per grid unit
inline constexpr int CellHeight = 127;    // grid units from the lowest to the highest point
inline constexpr int CellDescent = 27;    // grid units below the baseline
inline constexpr int DefaultSpacing = 6;  // grid units added to a character's width
inline constexpr std::size_t kNameWidth = 8;

// One stroke in grid units, relative to the origin: from (x, y) to (x + dx, y + dy), where both
// end points are the rounded points of the drawing. The code and name it belongs to are kept once,
// with its character.
struct Stroke {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t dx = 0;
  std::int16_t dy = 0;
};

// A real in grid units: value / GridStep, rounded half to even. Nothing when that does not fit a
// signed 16-bit integer: wrapping it would silently put the point somewhere else.
std::optional<std::int16_t> Grid(double value);

// The spacing of the command line: the integer value of `text` (decimal, or "$" hexadecimal,
// in the range of a 16-bit integer), DefaultSpacing when it is not one.
int ParseSpacing(const std::string& text);

// The name cut at the first "." of its last component: C:\FONTS\MY.FNT gives C:\FONTS\MY, and
// C:\FONTS.V2\ROMAN stays as it is (a folder's "." is no extension).
std::string BaseName(const std::string& name);

// Reads the whole ".fnt" text and writes the shape text. A reference or data line whose numbers
// cannot be read throws RuntimeError 106 naming the file and line; so does a data line that takes
// a character beyond the 16-bit grid: a point (relative to the origin), a stroke's extent, the
// move from the previous stroke, the width with its spacing, or the character's closing move
// (named by the character's last line) outside -32768..32767. What was written by then is not
// complete shape text and must be thrown away.
void ConvertFont(dos::TextReader& input, dos::ByteWriter& output, int spacing);

}  // namespace fntconv
