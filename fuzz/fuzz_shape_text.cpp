// SHPCOMP's whole compile of one shape text: every record it writes must read back whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "fonttools/shpcomp/shape_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Console text is dropped, since complaints about bad shape text are ordinary here and only the
  // written records are judged.
  dos::TextConsole console(nullptr, [](std::string_view) {}, {});
  dos::TextReader input(dos::ByteReader::FromBytes(std::vector<std::uint8_t>(data, data + size)));
  std::vector<std::uint8_t> font;
  auto out = dos::ByteWriter::ToMemory(&font);
  shpcomp::ShapeCompiler(input, out, console).Run();
  out.Close();
  auto in = dos::ByteReader::FromBytes(font);
  chr::CharRecord record;
  chr::ReadResult r;
  // `r` outlives the loop so the status that ended it can be told apart: a clean end of file
  // passes, any other aborts.
  while ((r = chr::ReadCharRecord(in, record)).status == chr::ReadStatus::kRecord) {
    if (record.byteCount() > chr::kMaxWrittenShapeBytes) std::abort();
  }
  if (r.status != chr::ReadStatus::kEndOfFile) std::abort();
  return 0;
}
