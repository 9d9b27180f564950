#pragma once
// Shared by the importer's fuzz targets: a font the importer made must read back whole, with every
// glyph a shape of pen-up and pen-down moves that ends on the baseline at its advance.

#include <cstdlib>
#include <vector>

#include "fonttools/fntimport/font_converter.h"
#include "fonttools/format/pen_commands.h"

namespace fuzzing {

// Walks a glyph's shape bytes as the converter writes them: moves (8) and move lists (9) after a
// pen up or down, closed by the end byte as the record's last byte. Returns where the pen ends.
inline bool WalkImportedShape(const std::vector<std::uint8_t>& bytes, int& x, int& y) {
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

}  // namespace fuzzing

namespace fuzzing {

// Writes `font`, reads it back and aborts unless it is whole: the header, the line feed, then glyphs
// with rising codes below 255 other than the line feed, each ending on the baseline at its advance.
// Returns the glyphs' codes.
inline std::vector<int> CheckImportedFont(const fntimport::ImportedFont& font) {
  std::vector<std::uint8_t> bytes;
  auto out = dos::ByteWriter::ToMemory(&bytes);
  fntimport::WriteFont(out, font);
  out.Close();

  auto in = dos::ByteReader::FromBytes(bytes);
  if (!chr::CheckSignature(in)) std::abort();
  chr::CharRecord record;
  chr::ReadResult r;
  std::vector<int> codes;
  int records = 0;
  while ((r = chr::ReadCharRecord(in, record)).status == chr::ReadStatus::kRecord) {
    ++records;
    if (records == 1) {
      if (record.charCode != chr::kFontHeaderCode || record.byteCount() != 4) std::abort();
      continue;
    }
    int x = 0, y = 0;
    if (!WalkImportedShape(record.shapeBytes, x, y) || record.byteCount() > chr::kMaxWrittenShapeBytes) std::abort();
    if (records == 2) {
      if (record.charCode != chr::kLineFeedCode || x != 0 || y != -font.lineFeed) std::abort();
      continue;
    }
    if ((!codes.empty() && record.charCode <= codes.back()) || record.charCode == chr::kLineFeedCode ||
        record.charCode == 255) {
      std::abort();
    }
    if (x * 100 != record.advance || y != 0) std::abort();
    codes.push_back(record.charCode);
  }
  if (r.status != chr::ReadStatus::kEndOfFile || records != font.glyphsWritten + 2) std::abort();
  return codes;
}

}  // namespace fuzzing
