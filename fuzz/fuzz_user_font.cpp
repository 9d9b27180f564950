// FNTCONV's conversion of one digitized font. Unreadable numbers end it with a run-time error;
// whatever it writes must be shape text SHPCOMP reads without a single complaint.
#include <cstdlib>
#include <string>
#include <vector>

#include "fonttools/fntconv/font_converter.h"
#include "fonttools/shpcomp/shape_compiler.h"
#include "platform/dos/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dos::TextReader input(dos::ByteReader::FromBytes(std::vector<std::uint8_t>(data, data + size), "F.fnt"));
  std::vector<std::uint8_t> shapeText;
  auto out = dos::ByteWriter::ToMemory(&shapeText);
  try {
    fntconv::ConvertFont(input, out, size > 0 ? static_cast<int>(data[0]) - 128 : 6);
  } catch (const dos::RuntimeError& e) {
    if (e.code() != dos::kInvalidNumericFormat) std::abort();
    return 0;
  }
  out.Close();
  // Every line must lie within what SHPCOMP reads of a line.
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= shapeText.size(); ++i) {
    if (i == shapeText.size() || shapeText[i] == '\n') {
      if (i - lineStart > shpcomp::kMaxLineLength) std::abort();
      lineStart = i + 1;
    }
  }
  std::string trace;
  dos::TextConsole console(nullptr, [&](std::string_view t) { trace.append(t); }, {});
  dos::TextReader shp(dos::ByteReader::FromBytes(shapeText));
  std::vector<std::uint8_t> font;
  auto fontOut = dos::ByteWriter::ToMemory(&font);
  shpcomp::ShapeCompiler(shp, fontOut, console).Run();
  console.Flush();
  // The two preamble lines before the first header are the only lines SHPCOMP may pass over.
  std::size_t ignored = 0;
  for (std::size_t pos = 0; (pos = trace.find("line ignored", pos)) != std::string::npos; ++pos) ++ignored;
  if (ignored != 2 || trace.find("unrecognized code") != std::string::npos) std::abort();
  return 0;
}
