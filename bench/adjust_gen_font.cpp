// Writes a generated vector font of about the given size (default 20 MB) to standard output, for
// the FNTSPACE and FNTLINE benchmark: records of 20 to 400 shape bytes, every charCode 1 to 255 in
// turn (so line feeds and character 128 come up too), a font header record first.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fonttools/format/chr_format.h"

int main(int argc, char** argv) {
  const std::size_t target = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20'000'000;
  std::vector<std::uint8_t> font;
  font.reserve(target + 512);
  auto out = dos::ByteWriter::ToMemory(&font);
  chr::WriteSignature(out);
  chr::WriteCharRecord(out, {0, 0, {100, 27, 0, 0}});
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  chr::CharRecord record;
  std::size_t written = chr::kSignatureSize + 9;
  for (unsigned code = 1; written < target; code = code % 255 + 1) {
    record.charCode = static_cast<std::uint8_t>(code);
    record.shapeBytes.clear();
    if (code == chr::kLineFeedCode) {
      record.advance = 0;
      record.shapeBytes = {2, 9, 0, 129, 0, 250, 0, 0, 0};
    } else {
      record.advance = static_cast<std::int16_t>(next() % 20000);
      std::size_t n = 20 + next() % 381;
      record.shapeBytes.push_back(1);
      while (record.shapeBytes.size() + 1 < n)
        record.shapeBytes.push_back(static_cast<std::uint8_t>(0x10 + next() % 0xF0));
      record.shapeBytes.push_back(0);
    }
    chr::WriteCharRecord(out, record);
    written += chr::kRecordHeaderSize + record.shapeBytes.size();
  }
  out.Close();
  return std::fwrite(font.data(), 1, font.size(), stdout) == font.size() ? 0 : 1;
}
