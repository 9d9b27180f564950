// FNTIMPORT's conversion of one Hershey font. Input that is not a Hershey font as it should be ends
// it with a SourceError naming a line; a font it makes must read back whole, with every glyph a
// shape of pen-up and pen-down moves that ends on the baseline at its advance.
#include <cstdlib>
#include <vector>

#include "fonttools/fntimport/font_converter.h"
#include "fuzz/imported_font_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The options vary with the input's length, so every seed is tried with several.
  const double scales[] = {4, 2.5, 9, 0.3};
  const int firsts[] = {32, 1, 200};
  const int spacings[] = {0, -7, 5};
  fntimport::ConvertOptions options{
      .scale = scales[size % 4], .firstCode = firsts[size % 3], .spacing = spacings[size % 3]};
  dos::TextReader input(dos::ByteReader::FromBytes(std::vector<std::uint8_t>(data, data + size), "F.jhf"));
  fntimport::HersheyFont font;
  try {
    font = fntimport::ConvertFont(input, options);
  } catch (const fntimport::SourceError& e) {
    if (e.line() < 1) std::abort();
    return 0;
  }
  const std::vector<int> codes = fuzzing::CheckImportedFont(font);
  // Codes rise from the first, passing over the line feed.
  if (!codes.empty() && codes[0] != options.firstCode + (options.firstCode == chr::kLineFeedCode)) std::abort();
  return 0;
}
