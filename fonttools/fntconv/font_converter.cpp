#include "fonttools/fntconv/font_converter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "fonttools/format/pen_commands.h"
#include "fonttools/format/rounding.h"
#include "platform/dos/file_name.h"
#include "platform/dos/runtime_error.h"

namespace fntconv {

namespace {

// Reals beyond this are not coordinates; refusing them keeps every difference and grid value finite.
constexpr double kLargestReal = 1e300;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The digitizer writes plain decimals ("-12.3456"). When all their digits fit a double's
// mantissa, mantissa / 10^k is the correctly rounded value (one exact division), the same as
// from_chars gives; false sends every other form (exponents, very long numbers) to from_chars.
bool ParsePlainDecimal(const char* p, const char* end, double& value, const char*& stop) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
  std::uint64_t mantissa = 0;
  const char* digitsStart = p;
  while (p < end && isDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  int fraction = 0;
  if (p < end && *p == '.') {
    const char* fractionStart = ++p;
    while (p < end && isDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    fraction = static_cast<int>(p - fractionStart);
  }
  // Up to 19 digits cannot overflow the mantissa; up to 2^53 it is exact in a double.
  const auto digits = p - digitsStart - (fraction > 0 ? 1 : 0);
  if (digits > 19 || mantissa > (std::uint64_t{1} << 53) || fraction > 22 || (p < end && (*p == 'e' || *p == 'E'))) {
    return false;
  }
  value = static_cast<double>(mantissa) / kExactPowersOfTen[fraction];
  if (negative) value = -value;
  stop = p;
  return true;
}

// One real in decimal notation: sign, digits, fraction and exponent. `text` starts at it.
bool ParseReal(std::string_view& text, double& value) {
  std::size_t start = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
  auto digitAt = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  // Only digits or a point and a digit may begin it: no "inf", "nan" or hexadecimal.
  if (!digitAt(start) && !(start < text.size() && text[start] == '.' && digitAt(start + 1))) return false;
  const char* last = text.data() + text.size();
  const char* end = nullptr;
  if (!ParsePlainDecimal(text.data(), last, value, end)) {
    // from_chars takes no "+"; a "-" it reads itself.
    auto result = std::from_chars(text.data() + (text[0] == '+' ? 1 : 0), last, value, std::chars_format::general);
    if (result.ec != std::errc()) return false;
    end = result.ptr;
  }
  if ((end != last && !IsBlank(*end)) || !(std::fabs(value) <= kLargestReal)) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

struct FntLine {
  std::string_view name;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The digitizer's usual real, read in one pass: an optional sign, up to 15 digits with an optional
// point, ended by a blank or the line's end. The value is then mantissa / 10^k, correctly rounded.
// False (with nothing consumed) for anything else, which ParseReal reads the long way.
inline bool ParseUsualReal(const char*& p, const char* end, double& value) {
  const char* q = p;
  const bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  std::uint64_t mantissa = 0;
  const char* digits = q;
  while (q < end && static_cast<unsigned char>(*q - '0') < 10)
    mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
  std::ptrdiff_t count = q - digits, fraction = 0;
  if (q < end && *q == '.') {
    const char* fractionStart = ++q;
    while (q < end && static_cast<unsigned char>(*q - '0') < 10)
      mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
    fraction = q - fractionStart;
    count += fraction;
  }
  if (count == 0 || count > 15 || (q < end && !IsBlank(*q))) return false;
  value = static_cast<double>(mantissa) / kExactPowersOfTen[fraction];
  if (negative) value = -value;
  p = q;
  return true;
}

// Splits a line into its name field and four reals; false when the reals cannot be read.
bool ParseLine(std::string_view line, FntLine& out) {
  out.name = line.substr(0, std::min(line.size(), kNameWidth));
  const char* p = line.data() + out.name.size();
  const char* const end = line.data() + line.size();
  for (double* v : {&out.x1, &out.y1, &out.x2, &out.y2}) {
    while (p < end && IsBlank(*p)) ++p;
    if (p == end) return false;
    if (ParseUsualReal(p, end, *v)) continue;
    std::string_view rest(p, static_cast<std::size_t>(end - p));
    if (!ParseReal(rest, *v)) return false;
    p = rest.data();
  }
  return true;
}

class ShapeTextWriter {
 public:
  explicit ShapeTextWriter(dos::ByteWriter& out) : out_(out) {}

  ShapeTextWriter& operator<<(std::string_view text) {
    out_.Write(text);
    return *this;
  }
  ShapeTextWriter& operator<<(int value) {
    char buf[16];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out_.Write(std::string_view(buf, static_cast<std::size_t>(end - buf)));
    return *this;
  }

  // A pen-up ("2") or pen-down ("1") displacement, "p,8,(dx,dy),", split into several
  // displacements when a value does not fit a displacement byte. Each further step starts a line
  // of its own: SHPCOMP reads only the first 132 characters of a line.
  void Move(std::string_view pen, int dx, int dy) {
    *this << pen << ",8,";
    chr::ForEachDisplacementStep(
        dx, dy, [&](int sx, int sy, bool first) { *this << (first ? "(" : "\n8,(") << sx << "," << sy << "),"; });
  }

  // Opens a 1,9 path.
  void OpenPath() {
    *this << "1,9,(";
    column_ = 20;
  }
  // One pair of the path (split as Move does); a path line holds ten pairs, then continues.
  void PathPair(int dx, int dy) {
    // A 0,0 pair would close the displacement list early: a stroke of no length draws nothing
    // and is left out.
    if (dx == 0 && dy == 0) return;
    if (std::abs(dx) <= chr::kLargestDisplacement && std::abs(dy) <= chr::kLargestDisplacement) {
      Pair(dx, dy);  // almost every stroke
      return;
    }
    chr::ForEachDisplacementStep(dx, dy, [&](int sx, int sy, bool) { Pair(sx, sy); });
  }
  void ClosePath() { *this << "0,0),\n"; }

 private:
  // Formatted whole and written once: paths are most of a converted font.
  void Pair(int sx, int sy) {
    char buf[32];
    char* p = std::to_chars(buf, buf + 8, sx).ptr;
    *p++ = ',';
    p = std::to_chars(p, p + 8, sy).ptr;
    const std::string_view tail = column_ > 100 ? "),\n(" : "),(";
    p = std::copy(tail.begin(), tail.end(), p);
    column_ = column_ > 100 ? 20 : column_;
    column_ += 10;
    out_.Write(std::string_view(buf, static_cast<std::size_t>(p - buf)));
  }

  dos::ByteWriter& out_;
  int column_ = 20;
};

// The character being collected: its code and name, strokes, width and shift.
struct Character {
  std::uint8_t code = 0;
  std::string name;  // the whole name field, trailing blanks included
  std::vector<Stroke> strokes;
  std::int16_t maxX = 0;
  double shift = 0;
  int lastLine = 0;  // the line of its last stroke, for a report about its closing move

  bool empty() const { return strokes.empty(); }
  void Clear() {
    strokes.clear();
    maxX = 0;
    shift = 0;
  }
};

int EndX(const Stroke& s) { return s.x + s.dx; }
int EndY(const Stroke& s) { return s.y + s.dy; }

void WriteCharacter(ShapeTextWriter& out, const Character& ch, int spacing) {
  const std::vector<Stroke>& s = ch.strokes;
  const std::size_t n = s.size();
  out << "*" << ch.code << ",0," << ch.name << "\n";
  out.Move("2", s[0].x, s[0].y);
  out << "\n";
  auto gapMove = [&](std::size_t i) {
    if (i == 0) return;
    out.Move("2", s[i].x - EndX(s[i - 1]), s[i].y - EndY(s[i - 1]));
    out << "\n";
  };
  bool pathOpen = false;
  for (std::size_t i = 0; i < n; ++i) {
    const bool joinsNext = i + 1 < n && EndX(s[i]) == s[i + 1].x && EndY(s[i]) == s[i + 1].y;
    if (joinsNext) {
      if (!pathOpen) {
        gapMove(i);
        out.OpenPath();
        pathOpen = true;
      }
      out.PathPair(s[i].dx, s[i].dy);
    } else if (pathOpen) {
      out.PathPair(s[i].dx, s[i].dy);
      out.ClosePath();
      pathOpen = false;
    } else {
      gapMove(i);
      out.Move("1", s[i].dx, s[i].dy);
      out << "\n";
    }
  }
  // Pen up to (maxX + spacing, 0), then the end byte.
  out.Move("2", ch.maxX + spacing - EndX(s[n - 1]), -EndY(s[n - 1]));
  out << "0\n";
}

// A number that cannot be read, or one that takes a character off the 16-bit grid: either way the
// line's numbers are not what a grid font can hold, so both get the same report. (Wrapping a grid
// value instead would quietly draw the stroke somewhere else.)
[[noreturn]] void BadNumber(const dos::TextReader& input, int lineNumber) {
  throw dos::RuntimeError(dos::kInvalidNumericFormat, input.name() + ", line " + std::to_string(lineNumber));
}

bool Fits16(int value) { return value >= -32768 && value <= 32767; }

// The stroke of a data line, its end points rounded relative to the origin: (x1, y1) to (x2, y2),
// after any shift. False when a point or the extent does not fit the grid.
bool MakeStroke(double x1, double y1, double x2, double y2, double X0, double Y0, Stroke& s) {
  const std::optional<std::int16_t> gx1 = Grid(x1 - X0), gy1 = Grid(y1 - Y0);
  const std::optional<std::int16_t> gx2 = Grid(x2 - X0), gy2 = Grid(y2 - Y0);
  if (!gx1 || !gy1 || !gx2 || !gy2 || !Fits16(*gx2 - *gx1) || !Fits16(*gy2 - *gy1)) return false;
  s.x = *gx1;
  s.y = *gy1;
  s.dx = static_cast<std::int16_t>(*gx2 - *gx1);
  s.dy = static_cast<std::int16_t>(*gy2 - *gy1);
  return true;
}

// The closing move of a finished character, to (maxX + spacing, 0), fits the grid.
bool ClosingMoveFits(const Character& ch, int spacing) {
  const Stroke& last = ch.strokes.back();
  return Fits16(ch.maxX + spacing - EndX(last)) && Fits16(-EndY(last));
}

}  // namespace

std::optional<std::int16_t> Grid(double value) {
  const double rounded = chr::RoundHalfEven(value / GridStep);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;  // NaN included
  return static_cast<std::int16_t>(rounded);
}

int ParseSpacing(const std::string& text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.remove_prefix(1);
  }
  long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return DefaultSpacing;
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return DefaultSpacing;
  return static_cast<int>(value);
}

std::string BaseName(const std::string& name) { return dos::CutAtExtension(name); }

void ConvertFont(dos::TextReader& input, dos::ByteWriter& output, int spacing) {
  int lineNumber = 0;
  std::string_view line;
  FntLine fields;

  FntLine reference[5];
  for (FntLine& ref : reference) {
    ++lineNumber;
    if (!input.ReadLineView(line) || !ParseLine(line, fields)) BadNumber(input, lineNumber);
    ref = fields;
    ref.name = {};  // the view dies with the line
  }
  const double xmin = reference[0].x1, xmax = reference[0].x2;
  const double X0 = reference[3].x1, Y0 = reference[4].y1;

  ShapeTextWriter out(output);
  out << "User Defined Character Font\n"
      << "\n"
      << "*0,4,User Font\n"
      << (CellHeight - CellDescent) << "," << CellDescent << ",0,0\n"
      << "*10,0,lf\n"
      << "2,9,(0,-" << CellHeight << "),(0,-6),(0,0),0\n"
      << "*32,0,space\n"
      << "2,8,(" << CellHeight / 2 << ",0),0\n";

  Character ch;
  auto finish = [&] {
    if (!ClosingMoveFits(ch, spacing)) BadNumber(input, ch.lastLine);
    WriteCharacter(out, ch, spacing);
    ch.Clear();
  };
  while (input.ReadLineView(line)) {
    ++lineNumber;
    if (IsBlankLine(line)) continue;  // a blank line, such as a last one, is no character
    if (!ParseLine(line, fields)) BadNumber(input, lineNumber);
    if (!ch.empty() && fields.name != ch.name) finish();
    if (ch.empty()) {
      ch.code = static_cast<std::uint8_t>(fields.name[0]);
      ch.name = fields.name;
    }
    double x1 = fields.x1, x2 = fields.x2;
    // A character whose first stroke starts outside the drawing field is moved to start at X0.
    if (ch.empty() && (x1 < xmin || x1 > xmax)) ch.shift = X0 - x1;
    x1 += ch.shift;
    x2 += ch.shift;
    Stroke s;
    if (!MakeStroke(x1, fields.y1, x2, fields.y2, X0, Y0, s)) BadNumber(input, lineNumber);
    // The pen-up move from the previous stroke, and the width the spacing is added to, fit as well.
    if (!ch.empty() && !(Fits16(s.x - EndX(ch.strokes.back())) && Fits16(s.y - EndY(ch.strokes.back())))) {
      BadNumber(input, lineNumber);
    }
    ch.maxX = std::max({ch.maxX, s.x, static_cast<std::int16_t>(EndX(s))});
    if (!Fits16(ch.maxX + spacing)) BadNumber(input, lineNumber);
    ch.strokes.push_back(s);
    ch.lastLine = lineNumber;
  }
  if (!ch.empty()) finish();
}

}  // namespace fntconv
