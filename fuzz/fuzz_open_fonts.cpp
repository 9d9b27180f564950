// FNTIMPORT's conversion of a LibreCAD font (.lff) or an SVG font into a code page's codes: the
// input's first byte picks the format. Input that cannot be read ends it with a SourceError naming
// a line; a font it makes must read back whole (fuzz/imported_font_check.h).
#include <cstdlib>
#include <string_view>

#include "fonttools/fntimport/fntimport.h"
#include "fuzz/imported_font_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool svg = data[0] == '<';
  // The options and the code page vary with the input's length, so every seed is tried with several.
  const double scales[] = {10, 0.12, 2.5, 1};
  const int firsts[] = {32, 1, 200};
  const char* pages[] = {"1252", "437", "850", "1250", "latin1"};
  const fntimport::ConvertOptions options{
      .scale = scales[size % 4], .firstCode = firsts[size % 3], .spacing = static_cast<int>(size % 5) - 2};
  const chr::CodePage& page = *chr::FindCodePage(pages[size % 5]);
  const std::vector<std::uint8_t> bytes(data, data + size);
  fntimport::MappedFont font;
  try {
    if (svg) {
      font = fntimport::ConvertSvgFont(std::string_view(reinterpret_cast<const char*>(data), size), page, options);
    } else {
      font = fntimport::ConvertLff([&] { return dos::TextReader(dos::ByteReader::FromBytes(bytes, "F.lff")); }, "F.lff",
                                   page, options);
    }
  } catch (const fntimport::SourceError& e) {
    if (e.line() < 1) std::abort();
    return 0;
  }
  const std::vector<int> codes = fuzzing::CheckImportedFont(font);
  // Every code filled has a character in the code page, from the first code on.
  for (int code : codes) {
    if (code < options.firstCode || page.chars[static_cast<std::size_t>(code)] == 0) std::abort();
  }
  if (static_cast<int>(codes.size() + font.lacking.size()) > font.codes) std::abort();
  return 0;
}
