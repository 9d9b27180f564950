#include "fonttools/shpcomp/shape_compiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "fonttools/format/pen_commands.h"
#include "fonttools/format/rounding.h"

namespace shpcomp {

namespace {

// Digit values of the token rule: 0-9, a-f and A-F count, every other character counts 0.
constexpr auto kDigitValue = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

// What a character of a line is to the tokeniser: below kDropped, a kept character and its digit
// value; "(", ")" and blanks only group and space the numbers and are dropped; a comma ends a token.
constexpr std::uint8_t kDropped = 0x40, kComma = 0x80;
constexpr auto kClass = [] {
  std::array<std::uint8_t, 256> table = kDigitValue;
  table['('] = table[')'] = table[' '] = kDropped;
  table[','] = kComma;
  return table;
}();

// Right-aligns a number in `width` columns, as Pascal's Write(n:width) does.
void AppendRightAligned(std::string& out, int value, int width) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  auto len = static_cast<int>(end - digits);
  if (len < width) out.append(static_cast<std::size_t>(width - len), ' ');
  out.append(digits, end);
}

// Sign rule of displacements: a "-" token stores the two's complement.
std::uint8_t Signed(std::uint8_t value, bool negative) {
  return negative ? static_cast<std::uint8_t>(256 - value) : value;
}

// Sign rule of octant bytes: a "-" token sets the clockwise bit.
std::uint8_t SignedOctant(std::uint8_t value, bool negative) {
  return negative ? static_cast<std::uint8_t>(value + 128) : value;
}

}  // namespace

// Reads the token that starts at `p`, up to the next comma or `end`, and leaves `p` on that comma
// (or `end`). Returns the token's value: this is the compiler's innermost loop.
inline std::uint8_t ScanToken(const char*& p, const char* end) {
  const char* first = p;
  const char lead = *first == '-' && first + 1 < end && first[1] != ',' ? first[1] : *first;
  const unsigned base = lead == '0' ? 16 : 10;
  unsigned value = 0;
  // Unsigned arithmetic wraps modulo 2^32, a multiple of 256: masking once at the end is exact.
  for (; p < end && *p != ','; ++p) value = value * base + kDigitValue[static_cast<unsigned char>(*p)];
  return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t TokenValue(std::string_view token) {
  const char* p = token.data();
  return token.empty() ? 0 : ScanToken(p, p + token.size());
}

ShapeCompiler::ShapeCompiler(dos::TextReader& input, dos::ByteWriter& output, dos::Console& console)
    : input_(input), output_(output), console_(console) {
  record_.shapeBytes.reserve(chr::kMaxWrittenShapeBytes);
}

void ShapeCompiler::Say(std::string_view text) {
  text_.append(text);
  if (text_.size() >= kConsoleChunk) {
    console_.Write(text_);
    text_.clear();
  }
}

// A token's value as ScanToken has it, without the line copied first: the base is the lead's (the
// first kept character, or the next after a "-"), and a "-" adds nothing to the value.
void ShapeCompiler::ReadLine() {
  std::string_view text;
  if (!input_.ReadLineView(text, kMaxLineLength)) endOfInput_ = true;
  next_ = 0;
  std::size_t count = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  auto kind = [](char c) { return kClass[static_cast<unsigned char>(c)]; };
  auto skipDropped = [&] {
    while (p < end && kind(*p) == kDropped) ++p;
  };
  for (;;) {
    skipDropped();
    if (p == end) break;  // what follows the last comma is a token only when it holds anything
    const char lead = *p;
    if (lead == ',') {
      tokens_[count++] = Fetched::Byte(0, false);
      ++p;
      continue;
    }
    if (lead == '*') {
      count_ = count;
      p = ReadStarToken(p, end);
      count = count_;
      continue;
    }
    const bool negative = lead == '-';
    unsigned value = kind(lead);
    ++p;
    unsigned base = lead == '0' ? 16 : 10;
    if (negative) {
      skipDropped();
      base = p < end && *p == '0' ? 16 : 10;
    }
    // Unsigned arithmetic wraps modulo 2^32, a multiple of 256: masking once at the end is exact.
    for (; p < end; ++p) {
      const std::uint8_t k = kind(*p);
      if (k < kDropped) {
        value = value * base + k;
      } else if (k == kComma) {
        ++p;  // the comma goes with the token
        break;
      }
    }
    tokens_[count++] = Fetched::Byte(static_cast<std::uint8_t>(value & 0xFF), negative);
  }
  count_ = count;
}

const char* ShapeCompiler::ReadStarToken(const char* p, const char* end) {
  char token[kMaxLineLength + 1];
  std::size_t length = 0;
  for (; p < end && *p != ','; ++p)
    if (kClass[static_cast<unsigned char>(*p)] != kDropped) token[length++] = *p;
  const bool comma = p < end;
  token[length] = ',';  // what ScanToken finds past the end of an empty token
  const char* q = token;
  const std::uint8_t whole = ScanToken(q, token + length);
  q = token + 1;
  afterStar_[count_] =
      length > 1 || comma ? Fetched::Byte(ScanToken(q, token + length), token[1] == '-') : Fetched::None();
  tokens_[count_++] = Fetched::Star(whole);
  return comma ? p + 1 : p;
}

ShapeCompiler::Fetched ShapeCompiler::Fetch() {
  if (headerKept_) return Fetched::None();
  if (LineEmpty()) {
    if (input_.AtEnd()) {
      endOfInput_ = true;
      return Fetched::None();
    }
    ReadLine();
    if (count_ == 0) return Fetched::Byte(0, false);  // an empty line reads as one 0
    if (tokens_[0].star()) {
      headerKept_ = true;
      return Fetched::None();
    }
  }
  return tokens_[next_++];
}

void ShapeCompiler::Run() {
  ReadLine();
  while (!endOfInput_) {
    if (!LineEmpty() && tokens_[next_].star()) {
      headerKept_ = false;
      const Fetched rest = afterStar_[next_++];
      Fetched number = rest.got() ? rest : Fetch();
      if (number.got()) {
        if (shapeOpen_) CloseShape();
        OpenShape(number.value());
        ReadLine();  // the rest of the header line is not used
      }
    } else if (!shapeOpen_) {
      Say("line ignored\n");
      ReadLine();
    } else {
      ProcessBody();
      CloseShape();
    }
  }
  if (shapeOpen_) CloseShape();
  console_.Write(text_);
  text_.clear();
}

void ShapeCompiler::OpenShape(std::uint8_t code) {
  record_.charCode = code;
  record_.advance = 0;
  record_.shapeBytes.clear();
  penX_ = 0.0f;
  scale_ = 1.0f;
  shapeOpen_ = true;
  AppendRightAligned(text_, code, 3);
  Say("  ");
}

void ShapeCompiler::CloseShape() {
  // The advance is a signed 16-bit field: a width beyond it is reported and held at the
  // range's end rather than wrapped into a wrong (possibly negative) width.
  const double hundredths = chr::RoundHalfEven(static_cast<double>(penX_) * 100.0);
  double advance = hundredths;
  if (!(hundredths >= -32768.0 && hundredths <= 32767.0)) {
    Say("advance out of range\n");
    advance = std::isnan(hundredths) ? 0.0 : std::clamp(hundredths, -32768.0, 32767.0);
  }
  record_.advance = static_cast<std::int16_t>(advance);
  AppendRightAligned(text_, record_.advance, 14);
  Say("\n");
  chr::WriteCharRecord(output_, record_);
  shapeOpen_ = false;
}

void ShapeCompiler::ProcessBody() {
  bool endMet = false;
  for (;;) {
    Fetched next = Fetch();
    // After the end command one further byte is fetched, and dropped.
    if (!next.got() || endMet) break;
    HandleByte(next.value(), endMet);
  }
}

void ShapeCompiler::DropByte() { Say("error, character too long\n"); }

bool ShapeCompiler::DisplacementPair(bool& zero) {
  Fetched dx = Fetch();
  if (!dx.got()) return false;
  const std::uint8_t x = Signed(dx.value(), dx.negative());
  Append(x);
  penX_ = static_cast<float>(penX_ + static_cast<std::int8_t>(x) * static_cast<double>(scale_));
  Fetched dy = Fetch();
  if (!dy.got()) return false;
  const std::uint8_t y = Signed(dy.value(), dy.negative());
  Append(y);
  zero = x == 0 && y == 0;
  return true;
}

void ShapeCompiler::HandleCommand(std::uint8_t byte, bool& endMet) {
  char trace = '.';
  {
    switch (byte) {
      case chr::kEndOfShape:
        trace = 'E';
        endMet = true;
        break;
      case chr::kPenDown: trace = 'D'; break;
      case chr::kPenUp: trace = 'U'; break;
      case chr::kDivideScale: {
        trace = '/';
        Fetched n = Fetch();
        if (n.got()) {
          Append(n.value());
          if (n.value() != 0) scale_ = static_cast<float>(scale_ / static_cast<double>(n.value()));
        }
        break;
      }
      case chr::kMultiplyScale: {
        trace = '*';
        Fetched n = Fetch();
        if (n.got()) {
          Append(n.value());
          scale_ = static_cast<float>(scale_ * static_cast<double>(n.value()));
        }
        break;
      }
      case chr::kPushPosition:
        trace = '+';
        ring_[ringIndex_] = penX_;
        ringIndex_ = (ringIndex_ + 1) % chr::kPositionStackDepth;
        break;
      case chr::kPopPosition:
        trace = '-';
        ringIndex_ = (ringIndex_ + chr::kPositionStackDepth - 1) % chr::kPositionStackDepth;
        penX_ = ring_[ringIndex_];
        break;
      case chr::kSubshape: {
        trace = 'S';
        Fetched code = Fetch();
        if (code.got()) Append(code.value());  // the subshape's width is not added
        break;
      }
      case chr::kDisplacement: {
        trace = '1';
        bool zero = false;
        DisplacementPair(zero);
        break;
      }
      case chr::kDisplacementList: {
        trace = 'n';
        bool zero = false;
        while (DisplacementPair(zero) && !zero) {
        }
        break;
      }
      case chr::kOctantArc: {
        trace = 'A';
        Fetched radius = Fetch();
        if (!radius.got()) break;
        Fetched octants = Fetch();
        if (!octants.got()) break;
        Append(radius.value());
        const std::uint8_t o = SignedOctant(octants.value(), octants.negative());
        Append(o);
        penX_ = static_cast<float>(penX_ + chr::ArcXChange(radius.value(), chr::OctantArcAngles(o)));
        break;
      }
      case chr::kFractionalArc: {
        trace = 'F';
        std::uint8_t args[5];
        int got = 0;
        for (; got < 5; ++got) {  // a failed fetch ends the command
          Fetched arg = Fetch();
          if (!arg.got()) break;
          args[got] = got == 4 ? SignedOctant(arg.value(), arg.negative()) : arg.value();
          Append(args[got]);
        }
        if (got == 5) {
          const int radius = chr::FractionalArcRadius(args[2], args[3]);
          penX_ =
              static_cast<float>(penX_ + chr::ArcXChange(radius, chr::FractionalArcAngles(args[0], args[1], args[4])));
        }
        break;
      }
      default:
        // 12 to 15: the byte stays, and what follows is read as ordinary bytes.
        Say("unrecognized code\n");
        break;
    }
  }
  Trace(trace);
}

}  // namespace shpcomp
