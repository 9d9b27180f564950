#include "fonttools/shpcomp/shape_compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fonttools/format/pen_commands.h"
#include "fonttools/format/rounding.h"

namespace shpcomp {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Sign rule of displacements: a "-" token stores the two's complement.
std::uint8_t Signed(std::uint8_t value, bool negative) {
  return negative ? static_cast<std::uint8_t>(256 - value) : value;
}

// Sign rule of octant bytes: a "-" token sets the clockwise bit.
std::uint8_t SignedOctant(std::uint8_t value, bool negative) {
  return negative ? static_cast<std::uint8_t>(value + 128) : value;
}

constexpr std::size_t kConsoleChunk = 1 << 14;

}  // namespace

std::uint8_t TokenValue(std::string_view token) {
  if (token.empty()) return 0;
  char lead = token[0] == '-' && token.size() > 1 ? token[1] : token[0];
  const unsigned base = lead == '0' ? 16 : 10;
  unsigned value = 0;
  for (char c : token) value = (value * base + static_cast<unsigned>(DigitValue(c))) & 0xFF;
  return static_cast<std::uint8_t>(value);
}

ShapeCompiler::ShapeCompiler(dos::TextReader& input, dos::ByteWriter& output, dos::Console& console)
    : input_(input), output_(output), console_(console) {
  record_.shapeBytes.reserve(chr::kMaxWrittenShapeBytes);
  line_.reserve(kMaxLineLength);
}

void ShapeCompiler::Say(std::string_view text) {
  text_.append(text);
  if (text_.size() >= kConsoleChunk) {
    console_.Write(text_);
    text_.clear();
  }
}

void ShapeCompiler::ReadLine() {
  if (!input_.ReadLine(line_, kMaxLineLength)) endOfInput_ = true;
  std::erase_if(line_, [](char c) { return c == '(' || c == ')' || c == ' '; });
  pos_ = 0;
}

std::string_view ShapeCompiler::TakeToken() {
  const char* begin = line_.data() + pos_;
  std::size_t rest = line_.size() - pos_;
  const void* comma = std::memchr(begin, ',', rest);
  if (!comma) {
    pos_ = line_.size();
    return {begin, rest};
  }
  std::size_t len = static_cast<std::size_t>(static_cast<const char*>(comma) - begin);
  pos_ += len + 1;
  return {begin, len};
}

ShapeCompiler::Fetched ShapeCompiler::Fetch() {
  if (headerKept_) return {};
  if (LineEmpty()) {
    if (input_.AtEnd()) {
      endOfInput_ = true;
      return {};
    }
    ReadLine();
    if (!line_.empty() && line_[0] == '*') {
      headerKept_ = true;
      return {};
    }
  }
  std::string_view token = TakeToken();
  return {true, TokenValue(token), !token.empty() && token[0] == '-'};
}

void ShapeCompiler::Run() {
  ReadLine();
  while (!endOfInput_) {
    if (!LineEmpty() && line_[pos_] == '*') {
      headerKept_ = false;
      ++pos_;
      Fetched number = Fetch();
      if (number.got) {
        if (shapeOpen_) CloseShape();
        OpenShape(number.value);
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
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d  ", code);
  Say(buf);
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
  char buf[24];
  std::snprintf(buf, sizeof buf, "%14d\n", record_.advance);
  Say(buf);
  chr::WriteCharRecord(output_, record_);
  shapeOpen_ = false;
}

void ShapeCompiler::ProcessBody() {
  bool endMet = false;
  for (;;) {
    Fetched next = Fetch();
    // After the end command one further byte is fetched, and dropped.
    if (!next.got || endMet) break;
    HandleByte(next.value, endMet);
  }
}

void ShapeCompiler::Append(std::uint8_t byte) {
  if (record_.shapeBytes.size() < chr::kMaxWrittenShapeBytes) {
    record_.shapeBytes.push_back(byte);
  } else {
    Say("error, character too long\n");
  }
}

bool ShapeCompiler::DisplacementPair(bool& zero) {
  Fetched dx = Fetch();
  if (!dx.got) return false;
  const std::uint8_t x = Signed(dx.value, dx.negative);
  Append(x);
  penX_ = static_cast<float>(penX_ + static_cast<std::int8_t>(x) * static_cast<double>(scale_));
  Fetched dy = Fetch();
  if (!dy.got) return false;
  const std::uint8_t y = Signed(dy.value, dy.negative);
  Append(y);
  zero = x == 0 && y == 0;
  return true;
}

void ShapeCompiler::HandleByte(std::uint8_t byte, bool& endMet) {
  Append(byte);
  char trace = '.';
  if (record_.charCode == chr::kFontHeaderCode || record_.charCode == chr::kUninterpretedCode) {
    // These shapes hold data, not pen commands.
  } else if (chr::IsVectorByte(byte)) {
    penX_ = static_cast<float>(penX_ + chr::VectorLength(byte) * static_cast<double>(scale_) *
                                           chr::DirectionDx(chr::VectorDirection(byte)));
  } else {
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
        if (n.got) {
          Append(n.value);
          if (n.value != 0) scale_ = static_cast<float>(scale_ / static_cast<double>(n.value));
        }
        break;
      }
      case chr::kMultiplyScale: {
        trace = '*';
        Fetched n = Fetch();
        if (n.got) {
          Append(n.value);
          scale_ = static_cast<float>(scale_ * static_cast<double>(n.value));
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
        if (code.got) Append(code.value);  // the subshape's width is not added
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
        if (!radius.got) break;
        Fetched octants = Fetch();
        if (!octants.got) break;
        Append(radius.value);
        const std::uint8_t o = SignedOctant(octants.value, octants.negative);
        Append(o);
        penX_ = static_cast<float>(penX_ + chr::ArcXChange(radius.value, chr::OctantArcAngles(o)));
        break;
      }
      case chr::kFractionalArc: {
        trace = 'F';
        std::uint8_t args[5];
        int got = 0;
        for (; got < 5; ++got) {  // a failed fetch ends the command
          Fetched arg = Fetch();
          if (!arg.got) break;
          args[got] = got == 4 ? SignedOctant(arg.value, arg.negative) : arg.value;
          Append(args[got]);
        }
        if (got == 5) {
          const int radius = chr::FractionalArcRadius(args[2], args[3]);
          penX_ = static_cast<float>(
              penX_ + chr::ArcXChange(radius, chr::FractionalArcAngles(args[0], args[1], args[4])));
        }
        break;
      }
      default:
        // 12 to 15: the byte stays, and what follows is read as ordinary bytes.
        Say("unrecognized code\n");
        break;
    }
  }
  Say(std::string_view(&trace, 1));
}

}  // namespace shpcomp
