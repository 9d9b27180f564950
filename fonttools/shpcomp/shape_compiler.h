#pragma once
// Compiles shape text into the records of a vector font, writing one trace line per shape to the
// console.
//
// The text: a header line "*number,bytes,name" opens a shape (only the number counts); the lines
// after it hold the shape's bytes as comma-separated numbers. "(", ")" and blanks are dropped from
// every line. A number is decimal, or hexadecimal when it starts with "0" (after an optional "-"),
// and always taken modulo 256. A shape ends with its end byte 0 or at the next header line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fonttools/format/chr_format.h"
#include "fonttools/format/pen_commands.h"
#include "platform/dos/console.h"
#include "platform/dos/file_io.h"

namespace shpcomp {

inline constexpr std::size_t kMaxLineLength = 132;
inline constexpr std::size_t kMaxNameLength = 80;
// Console output is handed over in chunks of about this size.
inline constexpr std::size_t kConsoleChunk = 1 << 14;

// The 8-bit value of a token: digits 0-9, a-f, A-F count, every other character counts 0.
std::uint8_t TokenValue(std::string_view token);

class ShapeCompiler {
 public:
  ShapeCompiler(dos::TextReader& input, dos::ByteWriter& output, dos::Console& console);
  // Compiles the whole input; writes the records (the caller writes the signature).
  void Run();

 private:
  // The result of fetching a byte, packed in one word: it is returned once per token.
  class Fetched {
   public:
    Fetched() : bits_(0) {}
    static Fetched None() { return Fetched(0); }
    static Fetched Byte(std::uint8_t value, bool negative) {
      return Fetched(kGot | value | (negative ? kNegative : 0u));
    }
    // A token that began with "*": where the compiler looks for a header, it is one.
    static Fetched Star(std::uint8_t value) { return Fetched(kGot | kStar | value); }
    bool got() const { return (bits_ & kGot) != 0; }
    std::uint8_t value() const { return static_cast<std::uint8_t>(bits_); }
    bool negative() const { return (bits_ & kNegative) != 0; }  // the token began with "-"
    bool star() const { return (bits_ & kStar) != 0; }

   private:
    static constexpr unsigned kGot = 0x100, kNegative = 0x200, kStar = 0x400;
    explicit Fetched(unsigned bits) : bits_(bits) {}
    unsigned bits_;
  };

  // Reads the next line and takes it apart into its tokens, in one pass.
  void ReadLine();
  // Takes the token that begins with the "*" at `p` and returns where the next one begins.
  const char* ReadStarToken(const char* p, const char* end);
  bool LineEmpty() const { return next_ >= count_; }
  Fetched Fetch();
  void OpenShape(std::uint8_t code);
  void CloseShape();
  void ProcessBody();
  // Appends a body byte and tracks the pen; vector bytes, the common case, are handled inline.
  void HandleByte(std::uint8_t byte, bool& endMet) {
    Append(byte);
    if (record_.charCode == chr::kFontHeaderCode || record_.charCode == chr::kUninterpretedCode) {
      Trace('.');  // these shapes hold data, not pen commands
    } else if (chr::IsVectorByte(byte)) {
      penX_ = static_cast<float>(penX_ + chr::VectorLength(byte) * static_cast<double>(scale_) *
                                             chr::DirectionDx(chr::VectorDirection(byte)));
      Trace('.');
    } else {
      HandleCommand(byte, endMet);
    }
  }
  void HandleCommand(std::uint8_t byte, bool& endMet);
  void Trace(char c) {
    text_.push_back(c);
    if (text_.size() >= kConsoleChunk) Say({});
  }
  void Append(std::uint8_t byte) {
    if (record_.shapeBytes.size() < chr::kMaxWrittenShapeBytes) [[likely]] {
      record_.shapeBytes.push_back(byte);
    } else {
      DropByte();
    }
  }
  void DropByte();
  // Fetches and appends one dx, dy pair of a displacement. False when a fetch failed;
  // `zero` tells whether the pair was 0, 0.
  bool DisplacementPair(bool& zero);
  void Say(std::string_view text);

  dos::TextReader& input_;
  dos::ByteWriter& output_;
  dos::Console& console_;
  std::string text_;  // console output not yet handed over

  // The current line's tokens, and the next to fetch. A token takes at least one character (its
  // comma, when it is empty).
  static constexpr std::size_t kMaxTokens = kMaxLineLength;
  Fetched tokens_[kMaxTokens];
  std::size_t count_ = 0, next_ = 0;
  // For a token that begins with "*", the token after the "*" (none when nothing follows it, not
  // even a comma): a header's number.
  Fetched afterStar_[kMaxTokens];
  bool endOfInput_ = false;
  // A header line met by a fetch: it stays the current line, and every further fetch fails
  // until the main loop has taken it.
  bool headerKept_ = false;

  bool shapeOpen_ = false;
  chr::CharRecord record_;
  float penX_ = 0.0f;
  float scale_ = 1.0f;
  // Saved pen positions: four slots, kept from one shape to the next.
  float ring_[chr::kPositionStackDepth] = {};
  int ringIndex_ = 0;
};

}  // namespace shpcomp
