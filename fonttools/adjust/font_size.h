#pragma once
// FNTSIZE's change to a font: the two size bytes (ascent and descent) scaled by B / A.

#include <cstdint>
#include <optional>
#include <utility>

namespace adjust {

// The size byte s scaled by `factor`, rounded half to even; nullopt when the result does not fit
// a byte (0 to 255), which must never be written wrapped.
std::optional<std::uint8_t> ScaleSizeByte(std::uint8_t s, double factor);

}  // namespace adjust
