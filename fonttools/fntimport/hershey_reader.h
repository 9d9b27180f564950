#pragma once
// Reads a Hershey stroke font (".jhf"): one glyph per record.
//
// A record starts a line: a 5-column glyph number, a 3-column count of coordinate pairs (the
// left/right bounds pair included), then the pairs, two letters each, whose value is the letter's
// code minus the code of "R" (so "R" is 0, "A" -17, "d" 18). The first pair holds the left and
// right bounds; after it come the points, x then y, y growing downwards. The pair " R" lifts the pen:
// the next point starts a new stroke. A record longer than a line goes on over the following lines,
// as far as the count says; after its last pair only blanks may follow on the line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fonttools/fntimport/source_error.h"
#include "platform/dos/file_io.h"

namespace fntimport {

inline constexpr char kOriginLetter = 'R';
// The letters a coordinate may be written with: the printable characters, so every value from -49
// ("!") to 44 ("~"). A blank stands only at the start of the pen-up pair " R".
inline constexpr char kFirstLetter = '!';
inline constexpr char kLastLetter = '~';
inline constexpr std::size_t kNumberColumns = 5;
inline constexpr std::size_t kCountColumns = 3;

struct HersheyPoint {
  int x = 0;
  int y = 0;                  // downwards
  bool startsStroke = false;  // the first point of a stroke: the pen goes there lifted
  bool operator==(const HersheyPoint&) const = default;
};

struct HersheyGlyph {
  std::string number;  // the glyph number as written, without its leading blanks
  int line = 0;        // the line its record starts on, from 1
  int left = 0;
  int right = 0;
  std::vector<HersheyPoint> points;  // in file order
};

class HersheyReader {
 public:
  explicit HersheyReader(dos::TextReader& input) : input_(input) {}

  // Reads the next glyph into `glyph` (its points replaced). False at the end of the file: blank
  // lines between records are passed over. Throws SourceError for a record that cannot be read: a
  // first line that is no record at all ("not a Hershey font"), a missing number or count, a count
  // of 0, a letter outside kFirstLetter..kLastLetter, a count that does not match the pairs
  // written, or a file that ends inside a record. A count too high shows where the record would
  // run on into a line that begins like a record and holds more than the letters still missing:
  // such a line is the next glyph, never a continuation.
  bool Next(HersheyGlyph& glyph);

 private:
  dos::TextReader& input_;
  int lineNumber_ = 0;
  int glyphs_ = 0;
};

// The 8 columns of a record's start, read as a glyph number and a pair count; false when they are
// not blanks followed by digits in both fields.
bool ParseRecordStart(std::string_view line, std::string& number, int& count);

}  // namespace fntimport
