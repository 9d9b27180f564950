#pragma once
// Converts a digitized user font (".fnt") into shape text for SHPCOMP.
//
// The ".fnt" text: every line holds an 8-column name field and four reals x1 y1 x2 y2 separated by
// blanks (the rest of the line is ignored). The first five lines are reference lines: line 1 gives
// the drawing field xmin = x1 .. xmax = x2, line 4 the origin's X0 (x1), line 5 its Y0 (y1). Every
// later line is one straight stroke of the character named by its name field; a run of lines with
// the same name field is one character, whose code is the name's first byte.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/file_io.h"

namespace fntconv {

inline constexpr double GridStep = 0.02;   // input units per grid unit
inline constexpr int CellHeight = 127;     // grid units from the lowest to the highest point
inline constexpr int CellDescent = 27;     // grid units below the baseline
inline constexpr int DefaultSpacing = 6;   // grid units added to a character's width
inline constexpr std::size_t kNameWidth = 8;

// One stroke in grid units, relative to the origin: from (x, y) to (x + dx, y + dy). The code and
// name it belongs to are kept once, with its character.
struct Stroke {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t dx = 0;
  std::int16_t dy = 0;
};

// A real in grid units: value / GridStep, rounded half to even, keeping the low 16 bits.
std::int16_t Grid(double value);

// The spacing of the command line: the integer value of `text` (decimal, or "$" hexadecimal,
// in the range of a 16-bit integer), DefaultSpacing when it is not one.
int ParseSpacing(const std::string& text);

// The name cut at its first "." (everything from there on goes).
std::string BaseName(const std::string& name);

// Reads the whole ".fnt" text and writes the shape text. A reference or data line whose numbers
// cannot be read throws RuntimeError 106 naming the file and line.
void ConvertFont(dos::TextReader& input, dos::ByteWriter& output, int spacing);

}  // namespace fntconv
