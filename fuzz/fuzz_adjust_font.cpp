// A font as the adjustment tools read it: FNTSPACE, FNTLINE or FNTSIZE (chosen by the first byte)
// runs on the rest of the input as its font, in a real installation. Whatever they decide, the
// font is either left byte for byte as it was or replaced whole by a font that reads back cleanly,
// and no temporary file stays behind.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonttools/adjust/fntline.h"
#include "fonttools/adjust/fntsize.h"
#include "fonttools/adjust/fntspace.h"
#include "fonttools/format/chr_format.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos/disk.h"
#include "platform/dos/runtime_error.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& Installation() {
  static const std::string dir = [] {
    std::string d = fuzzing::ScratchDir() + "/cad";
    std::filesystem::create_directories(d);
    fuzzing::WriteFile(d + "/ZORV.CFG", "PATHLANGUAGE=.\r\n");
    // 62-byte message records, every text "M".
    std::string records;
    for (int i = 0; i < 20; ++i) {
      std::string r = "M$";
      r.resize(62, ' ');
      records += r;
    }
    for (const char* tool : {"FNTSPACE", "FNTLINE", "FNTSIZE"}) fuzzing::WriteFile(d + "/" + tool + ".MSG", records);
    setenv("MORVIA", d.c_str(), 1);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Installation();
  const std::string font = fuzzing::ScratchDir() + "/F.chr";
  const std::string temp = fuzzing::ScratchDir() + "/F.tmp";
  const std::string before(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::WriteFile(font, before);
  const int tool = data[0] % 3;
  static const char* const kAnswers[] = {"3\n", "0.5\n", "100\n150\n"};
  fuzzing::QuietConsole console(kAnswers[tool]);
  try {
    std::vector<std::string> args{font};
    if (tool == 0) adjust::FntspaceMain(args, console, dos::RealDisk());
    if (tool == 1) adjust::FntlineMain(args, console, dos::RealDisk());
    if (tool == 2) adjust::FntsizeMain(args, console, dos::RealDisk());
  } catch (const dos::RuntimeError&) {
    std::abort();  // nothing here can fail to read or write
  }
  if (std::filesystem::exists(temp)) std::abort();
  const std::string after = ReadAll(font);
  if (after != before) {
    if (tool == 2) {
      // In place: only ascent and descent may change.
      if (after.size() != before.size()) std::abort();
      for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i] && i != chr::kAscentOffset && i != chr::kDescentOffset) std::abort();
      }
    } else {
      auto in = dos::ByteReader::FromBytes(std::vector<std::uint8_t>(after.begin(), after.end()));
      if (!chr::CheckSignature(in)) std::abort();
      chr::CharRecord record;
      chr::ReadResult r;
      while ((r = chr::ReadCharRecord(in, record, chr::kMaxReadShapeBytes)).status == chr::ReadStatus::kRecord) {
      }
      if (r.status != chr::ReadStatus::kEndOfFile) std::abort();
    }
  }
  return 0;
}
