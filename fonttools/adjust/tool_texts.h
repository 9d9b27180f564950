#pragma once
// The texts the adjustment tools show where none of their message numbers fits: refusals of fonts
// they cannot rewrite safely, why a font cannot be opened, a temporary file another run holds.
//
// They come in the installation's language. An installation may word them itself in the file
// FNTTOOLS.MSG in its language folder, which has the layout of a message file: text k is record k,
// shared by the three tools. A text it does not have there (no file, no such record, an empty one)
// is the tools' own, in English or German as the language folder's name says
// (settings::LanguageOfFolder). "%1" in a text stands for the value it names (a character code).

#include <cstdint>
#include <string>
#include <string_view>

#include "fonttools/settings/settings.h"

namespace adjust {

inline constexpr const char* kToolTextsFile = "FNTTOOLS.MSG";

// The texts by their number in FNTTOOLS.MSG.
enum class ToolText : std::int16_t {
  kCutOff = 1,             // the font ends inside character %1
  kRecordTooLong = 2,      // character %1 does not fit the 3000-byte buffer
  kNoShapeBytes = 3,       // FNTSPACE: character %1 has no end byte to replace
  kTooLongToWiden = 4,     // FNTSPACE: character %1 cannot grow by 2 bytes
  kAdvanceTooFar = 5,      // FNTSPACE: the advance of character %1 would pass 32767
  kDividesByZero = 6,      // FNTLINE: the line feed divides by 0
  kLineSpacingTooFar = 7,  // FNTLINE: the new line spacing does not fit 16 bits
  kFirstValueZero = 8,     // FNTSIZE: B / A with A = 0
  kFontTooShort = 9,       // FNTSIZE: no size bytes at offsets 39 and 40
  kSizeOutOfRange = 10,    // FNTSIZE: a new size does not fit a byte
  kTempInUse = 11,         // after the "temporary file cannot be created" complaint
  kNotFound = 12,          // the reasons after the "font cannot be opened" complaint
  kPathNotFound = 13,
  kAccessDenied = 14,
  kNotRegularFile = 15,
  kInUse = 16,
  kCannotOpen = 17,
};

// The tools' own wording of a text, "%1" not yet replaced.
std::string_view BuiltInText(ToolText text, settings::Language language);

// The text as the installation words it (or the tools' own), with "%1" replaced by `value`.
std::string ToolTextFor(const settings::Settings& settings, ToolText text, std::string_view value = {});

}  // namespace adjust
