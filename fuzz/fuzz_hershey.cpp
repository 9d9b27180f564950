// FNTIMPORT's conversion of one Hershey font. Input that is not a Hershey font as it should be ends
// it with a SourceError naming a line; a font it makes must read back whole, with every glyph a
// shape of pen-up and pen-down moves that ends on the baseline at its advance.
#include <cstdlib>
#include <vector>

#include "fonttools/format/pen_commands.h"
#include "fonttools/fntimport/font_converter.h"

namespace {

// Walks a glyph's shape bytes as the converter writes them: moves (8) and move lists (9) after a
// pen up or down, closed by the end byte as the record's last byte. Returns where the pen ends.
bool Walk(const std::vector<std::uint8_t>& bytes, int& x, int& y) {
  x = y = 0;
  std::size_t i = 0;
  auto value = [&](std::size_t at) { return static_cast<int>(static_cast<std::int8_t>(bytes[at])); };
  while (i < bytes.size()) {
    const std::uint8_t command = bytes[i++];
    if (command == chr::kEndOfShape) return i == bytes.size();
    if (command != chr::kPenUp && command != chr::kPenDown) return false;
    if (i >= bytes.size()) return false;
    const std::uint8_t move = bytes[i++];
    if (move == chr::kDisplacement) {
      if (i + 2 > bytes.size() || (bytes[i] == 0 && bytes[i + 1] == 0)) return false;
      x += value(i);
      y += value(i + 1);
      i += 2;
    } else if (move == chr::kDisplacementList) {
      int pairs = 0;
      for (;; i += 2, ++pairs) {
        if (i + 2 > bytes.size()) return false;
        if (bytes[i] == 0 && bytes[i + 1] == 0) break;
        x += value(i);
        y += value(i + 1);
      }
      i += 2;
      if (pairs < 2 && command == chr::kPenDown) return false;  // a single line is a displacement
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace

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
  std::vector<std::uint8_t> bytes;
  auto out = dos::ByteWriter::ToMemory(&bytes);
  fntimport::WriteFont(out, font);
  out.Close();

  auto in = dos::ByteReader::FromBytes(bytes);
  if (!chr::CheckSignature(in)) std::abort();
  chr::CharRecord record;
  chr::ReadResult r;
  int records = 0, lastCode = 0;
  while ((r = chr::ReadCharRecord(in, record)).status == chr::ReadStatus::kRecord) {
    ++records;
    if (records == 1) {
      if (record.charCode != chr::kFontHeaderCode || record.byteCount() != 4) std::abort();
      continue;
    }
    int x = 0, y = 0;
    if (!Walk(record.shapeBytes, x, y) || record.byteCount() > chr::kMaxWrittenShapeBytes) std::abort();
    if (records == 2) {
      if (record.charCode != chr::kLineFeedCode || x != 0 || y != -font.lineFeed) std::abort();
      continue;
    }
    // Glyphs: codes rising from the first, passing over the line feed and never reaching 255; each
    // ends at its advance on the baseline.
    if (record.charCode <= lastCode || record.charCode == chr::kLineFeedCode || record.charCode == 255) std::abort();
    if (lastCode == 0 && record.charCode != options.firstCode + (options.firstCode == chr::kLineFeedCode)) std::abort();
    if (x * 100 != record.advance || y != 0) std::abort();
    lastCode = record.charCode;
  }
  if (r.status != chr::ReadStatus::kEndOfFile || records != font.glyphsWritten + 2) std::abort();
  return 0;
}
