#include "fonttools/adjust/char_spacing.h"

#include "fonttools/format/pen_commands.h"

namespace adjust {

namespace {
constexpr std::uint8_t kLeftAloneCode = 128;
}

SpacingResult WidenCharRecord(chr::CharRecord& record, int spacing) {
  if (record.charCode == chr::kLineFeedCode || record.charCode == kLeftAloneCode) return SpacingResult::kLeftAlone;
  auto& shape = record.shapeBytes;
  if (shape.empty()) return SpacingResult::kNoShapeBytes;
  if (shape.size() + 2 > chr::kMaxReadShapeBytes) return SpacingResult::kTooLong;
  const int advance = record.advance + 100 * spacing;
  if (advance > 32767) return SpacingResult::kAdvanceTooFar;
  // Whatever the last byte held (normally the end byte) becomes a pen-up before the move.
  shape.back() = chr::kPenUp;
  shape.push_back(static_cast<std::uint8_t>(spacing << 4));  // length V, direction 0 (+x)
  shape.push_back(chr::kEndOfShape);
  record.advance = static_cast<std::int16_t>(advance);
  return SpacingResult::kWidened;
}

}  // namespace adjust
