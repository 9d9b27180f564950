// ZORV.CFG and a message file from the input (split at the first 0xFF byte): the settings are read
// and messages looked up as the tools do. Nothing may crash, and a message is at most one record.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fonttools/settings/config_file.h"
#include "fonttools/settings/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    std::string d = fuzzing::ScratchDir() + "/install";
    std::filesystem::create_directories(d + "/lang");
    setenv("MORVIA", d.c_str(), 1);
    return d;
  }();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\xFF');
  fuzzing::WriteFile(dir + "/ZORV.CFG", input.substr(0, split));
  const std::string_view messages = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  fuzzing::WriteFile(dir + "/FNTSPACE.MSG", messages);
  fuzzing::WriteFile(dir + "/lang/FNTSPACE.MSG", messages);

  for (const char* key : {"PATHLANGUAGE", "PATHNET", "PATHPROJECT", "DONET", "DOPROJECT"})
    settings::ReadConfigValue(dos::RealDisk(), dir, key);
  fuzzing::QuietConsole console("");
  settings::Settings s;
  if (s.InitSettings("FNTSPACE", console, dos::RealDisk())) {
    for (std::int16_t n : {0, 1, 2, 7, 14, 300, -1}) {
      if (s.MessageText(n).size() > 62 + s.MessageFilePath().size() + 64) std::abort();
    }
  }
  return 0;
}
