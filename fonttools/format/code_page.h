#pragma once
// The 8-bit code pages a font's codes can stand for: which character each code draws. The importer
// fills a font's codes with the glyphs of these characters; the exporter names each glyph by it.

#include <array>
#include <string>
#include <string_view>

namespace chr {

struct CodePage {
  std::string_view name;              // as given on a command line: "437", "850", "1250", "1252", "latin1"
  std::array<char32_t, 256> chars{};  // the character of each code; 0 where the code has none (controls)
};

// The code page of that name, or null. Names are matched as written (also "cp1252" and "CP437").
const CodePage* FindCodePage(std::string_view name);
// The names FindCodePage knows, for a message: "437, 850, 1250, 1252, latin1".
std::string CodePageNames();

inline constexpr std::string_view kDefaultCodePage = "1252";

// `c` as UTF-8.
std::string Utf8(char32_t c);

// A text as typed (UTF-8, the terminal's encoding) as the codes of `page`: each character as the
// code that stands for it; a byte that is no part of well-formed UTF-8 as that code itself. A
// character the page lacks is left out and named in `lacking` (each once, in order).
std::string TextAsCodes(std::string_view utf8, const CodePage& page, std::u32string& lacking);
// "U+00C4".
std::string CodePointName(char32_t c);

}  // namespace chr
