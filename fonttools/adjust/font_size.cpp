/*
 * Scales one size byte and refuses a result that a byte cannot hold.
 */
#include "fonttools/adjust/font_size.h"

#include "fonttools/format/rounding.h"

namespace adjust {

std::optional<std::uint8_t> ScaleSizeByte(std::uint8_t s, double factor) {
  double r = chr::RoundHalfEven(s * factor);
  // Written as a negation so that NaN, such as 0 times an infinite factor, is refused too.
  if (!(r >= 0 && r <= 255)) return std::nullopt;
  return static_cast<std::uint8_t>(r);
}

}  // namespace adjust
