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

// The 8-bit value of a token: digits 0-9, a-f, A-F count, every other character counts 0.
std::uint8_t TokenValue(std::string_view token);

class ShapeCompiler {
 public:
  ShapeCompiler(dos::TextReader& input, dos::ByteWriter& output, dos::Console& console);
  // Compiles the whole input; writes the records (the caller writes the signature).
  void Run();

 private:
  struct Fetched {
    bool got = false;
    std::uint8_t value = 0;
    bool negative = false;  // the token began with "-"
  };

  void ReadLine();
  bool LineEmpty() const { return pos_ >= line_.size(); }
  std::string_view TakeToken();
  Fetched Fetch();
  void OpenShape(std::uint8_t code);
  void CloseShape();
  void ProcessBody();
  void HandleByte(std::uint8_t byte, bool& endMet);
  void Append(std::uint8_t byte);
  // Fetches and appends one dx, dy pair of a displacement. False when a fetch failed;
  // `zero` tells whether the pair was 0, 0.
  bool DisplacementPair(bool& zero);
  void Say(std::string_view text);

  dos::TextReader& input_;
  dos::ByteWriter& output_;
  dos::Console& console_;
  std::string text_;  // console output not yet handed over

  std::string line_;
  std::size_t pos_ = 0;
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

// The SHPCOMP program: takes the font name from the command tail (or asks for it), compiles
// name + ".shp" into name + ".chr". Returns the exit code; file failures throw RuntimeError.
int ShpcompMain(const std::string& commandTail, dos::Console& console);

}  // namespace shpcomp
