#pragma once
// FNTSPACE's change to a font: every character ends with a pen-up move of V units to the right and
// advances V units further. The line feed and character 128 are left alone.

#include <cstdint>

#include "fonttools/format/chr_format.h"

namespace adjust {

enum class SpacingResult {
  kWidened,
  kLeftAlone,      // the line feed or character 128
  kNoShapeBytes,   // byteCount 0: there is no last byte to turn into a pen-up
  kTooLong,        // the shape cannot grow by 2 bytes within the record buffer
  kAdvanceTooFar,  // the advance would pass 32767
};

// Widens `record` by `spacing` units (1 to 15). On anything but kWidened the record is unchanged.
SpacingResult WidenCharRecord(chr::CharRecord& record, int spacing);

}  // namespace adjust
