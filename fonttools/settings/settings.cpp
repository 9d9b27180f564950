#include "fonttools/settings/settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "fonttools/settings/config_file.h"
#include "platform/dos/environment.h"
#include "platform/dos/file_io.h"
#include "platform/dos/runtime_error.h"

namespace settings {

namespace {

constexpr std::size_t kMaxPathLength = 255;
// A message file is a file of fixed records: byte 0 and byte 61 of each are not text.
constexpr std::size_t kRecordSize = 62;
constexpr std::size_t kTextSize = 60;

bool CanOpen(const std::string& path) {
  try {
    dos::ByteReader::Open(path).Close();
    return true;
  } catch (const dos::RuntimeError&) {
    return false;
  }
}

}  // namespace

bool Settings::InitSettings(std::string_view programKey, dos::Console& console) {
  std::string morvia = dos::GetEnvironment("MORVIA");
  if (morvia.empty()) {
    console.WriteLine("SET MORVIA ???");
    return false;
  }
  installDir_ = WithTrailingSeparator(morvia.substr(0, kMaxPathLength - 1));
  if (!CanOpen(installDir_ + kConfigFileName)) {
    console.WriteLine("ZORV.CFG nicht gefunden");
    return false;
  }
  std::string languageDir = ResolveConfigDir(installDir_, "LANGUAGE");
  messageFilePath_ = (languageDir + std::string(programKey) + ".MSG").substr(0, kMaxPathLength);
  return true;
}

std::string Settings::MessageText(std::int16_t n) const {
  std::optional<dos::ByteReader> file;
  try {
    file.emplace(dos::ByteReader::Open(messageFilePath_));
  } catch (const dos::RuntimeError&) {
    return "*** " + messageFilePath_ + " NICHT GEFUNDEN ***";
  }
  if (n < 1) return "*** INDEX FEHLER in " + messageFilePath_ + " ***";

  std::array<std::uint8_t, kRecordSize> record{};
  // Record 0 carries the terminator in its first byte. A file too short to hold it has no
  // usable record at all, and answers like a number past its end.
  if (file->Read(record.data(), kRecordSize) < kRecordSize) return "[" + std::to_string(n) + "]";
  const std::uint8_t terminator = record[0];
  // Message files are small: positioning at record n-1 is reading up to it.
  for (int k = 1; k < n; ++k) {
    if (file->Read(record.data(), kRecordSize) < kRecordSize) return "[" + std::to_string(n) + "]";
  }
  auto text = std::span(record).subspan(1, kTextSize);
  auto end = std::find(text.begin(), text.end(), terminator);
  if (end == text.end()) return "";
  return std::string(text.begin(), end);
}

}  // namespace settings
