#pragma once
// What the tests of the font adjustment tools build their runs from: fonts from records, and an
// installation whose message k of a tool reads "<KEY> k", so every text on screen shows where it
// came from.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fonttools/format/chr_format.h"
#include "platform/dos/file_io.h"
#include "tests/support/program_runner.h"

namespace testing_support {

// A font: the signature, then `records`.
inline std::vector<std::uint8_t> FontBytes(const std::vector<chr::CharRecord>& records) {
  std::vector<std::uint8_t> font;
  auto out = dos::ByteWriter::ToMemory(&font);
  chr::WriteSignature(out);
  for (const auto& r : records) chr::WriteCharRecord(out, r);
  out.Close();
  return font;
}

// The first record, which holds the font's ascent and descent.
inline chr::CharRecord FontHeader(std::uint8_t ascent = 20, std::uint8_t descent = 7) {
  return {0, 0, {ascent, descent, 0, 0}};
}

// A message file of `texts`, "$" ending each.
inline std::string MessageFile(const std::vector<std::string>& texts) {
  std::string file = "$";
  for (const auto& text : texts) {
    std::string line = text + "$";
    line.resize(60, ' ');
    file += line + "\r\n";
  }
  return file;
}

// Messages 1 to 14 of the tool `key`, each reading "<KEY> k".
inline std::string NumberedMessages(const std::string& key) {
  std::vector<std::string> texts;
  for (int k = 1; k <= 14; ++k) texts.push_back(key + " " + std::to_string(k));
  return MessageFile(texts);
}

// The installation MORVIA names in these tests: its ZORV.CFG and its language folder TXT (German
// texts) holding the three tools' numbered messages, by their paths below the installation.
inline std::map<std::string, std::string> AdjustInstallation() {
  std::map<std::string, std::string> files = {{"ZORV.CFG", "! test installation\r\nPATHLANGUAGE=TXT\r\n"}};
  for (const char* key : {"FNTLINE", "FNTSPACE", "FNTSIZE"})
    files["TXT/" + std::string(key) + ".MSG"] = NumberedMessages(key);
  return files;
}

// The installation written to the folder `cad`.
inline void WriteAdjustInstallation(const std::filesystem::path& cad) {
  for (const auto& [path, text] : AdjustInstallation()) {
    std::filesystem::create_directories((cad / path).parent_path());
    WriteText(cad / path, text);
  }
}

}  // namespace testing_support
