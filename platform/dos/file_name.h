#pragma once
// Names of files as the DOS tools spell them. A rule that looks for, cuts at or appends after the
// "." of a name looks at its last component only: folders with a "." in their name (~/.fonts,
// C:\FONTS.V2\) are common, and cutting there would send a tool's files outside the font's folder.

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

// Where the last component of `name` starts: after its last "\" or "/", or after a drive's ":".
std::size_t LastComponentStart(std::string_view name);

// The position of the first "." in the last component of `name`; npos when it has none.
std::size_t ExtensionDot(std::string_view name);

// True when the last component of `name` holds a ".".
inline bool HasExtension(std::string_view name) { return ExtensionDot(name) != std::string_view::npos; }

// `name` cut at the first "." of its last component (the whole name when it has none).
std::string CutAtExtension(std::string_view name);

}  // namespace dos
