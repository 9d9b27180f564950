/*
 * Finds the installation and language directories, then fetches numbered texts from message files
 * there. InitSettings must succeed first: it stores the disk and the paths that LanguageText and
 * MessageText use. Both go through LookUp, which opens the file afresh for each text. LanguageText
 * reports a failure as no value, while MessageText turns most failures into a visible placeholder.
 */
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

bool CanOpen(dos::Disk& disk, const std::string& path) {
  try {
    disk.OpenForReading(path).Close();
    return true;
  } catch (const dos::RuntimeError&) {
    return false;
  }
}

}  // namespace

bool Settings::InitSettings(std::string_view programKey, dos::Console& console, dos::Disk& disk) {
  // Only the address is kept, so the disk must outlive this object's later text lookups.
  disk_ = &disk;
  std::string morvia = dos::GetEnvironment("MORVIA");
  if (morvia.empty()) {
    console.WriteLine("SET MORVIA ???");
    return false;
  }
  // Cut to 254 characters to leave room for the separator within the 255.
  installDir_ = WithTrailingSeparator(morvia.substr(0, kMaxPathLength - 1));
  // Checked here because ResolveConfigDir does not report a missing file; without this test the
  // language directory would quietly become the installation directory.
  if (!CanOpen(disk, installDir_ + kConfigFileName)) {
    console.WriteLine("ZORV.CFG nicht gefunden");
    return false;
  }
  languageDir_ = ResolveConfigDir(disk, installDir_, "LANGUAGE");
  messageFilePath_ = (languageDir_ + std::string(programKey) + ".MSG").substr(0, kMaxPathLength);
  return true;
}

namespace {

enum class RecordStatus { kFound, kNoFile, kIndexError, kPastEnd, kNoTerminator };

RecordStatus LookUp(dos::Disk& disk, const std::string& path, std::int16_t n, std::string& text) {
  std::optional<dos::ByteReader> file;
  try {
    file.emplace(disk.OpenForReading(path));
  } catch (const dos::RuntimeError&) {
    return RecordStatus::kNoFile;
  }
  // Tested after opening, so a missing file is reported as such even when the number is bad too.
  if (n < 1) return RecordStatus::kIndexError;

  std::array<std::uint8_t, kRecordSize> record{};
  // Record 0 carries the terminator in its first byte. A file too short to hold it has no
  // usable record at all, and answers like a number past its end.
  if (file->Read(record.data(), kRecordSize) < kRecordSize) return RecordStatus::kPastEnd;
  // Saved now because the loop below reads later records into the same buffer.
  const std::uint8_t terminator = record[0];
  // Message files are small: positioning at record n-1 is reading up to it.
  for (int k = 1; k < n; ++k) {
    // For n = 1 the loop does not run and the text comes from record 0 itself; n = 3 reads two
    // records further. A partial last record counts as past the end.
    if (file->Read(record.data(), kRecordSize) < kRecordSize) return RecordStatus::kPastEnd;
  }
  auto bytes = std::span(record).subspan(1, kTextSize);
  auto end = std::find(bytes.begin(), bytes.end(), terminator);
  // The terminator must lie within the 60 text bytes, so the longest text is 59 bytes.
  if (end == bytes.end()) return RecordStatus::kNoTerminator;
  text.assign(bytes.begin(), end);
  return RecordStatus::kFound;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::optional<std::string> ReadMessageRecord(dos::Disk& disk, const std::string& path, std::int16_t n) {
  std::string text;
  if (LookUp(disk, path, n, text) != RecordStatus::kFound) return std::nullopt;
  return text;
}

Language LanguageOfFolder(std::string_view languageDir) {
  while (!languageDir.empty() && IsPathSeparator(languageDir.back())) languageDir.remove_suffix(1);
  std::size_t start = languageDir.size();
  while (start > 0 && !IsPathSeparator(languageDir[start - 1]) && languageDir[start - 1] != ':') --start;
  const std::string name = UpperCase(languageDir.substr(start));
  if (name.starts_with("EN") || name == "US" || name == "USA" || name == "UK" || name == "GB") {
    return Language::kEnglish;
  }
  return Language::kGerman;
}

std::optional<std::string> Settings::LanguageText(std::string_view fileName, std::int16_t n) const {
  auto text = ReadMessageRecord(*disk_, languageDir_ + std::string(fileName), n);
  // An empty text counts as absent here, whereas MessageText returns it as it is.
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::string Settings::MessageText(std::int16_t n) const {
  std::string text;
  switch (LookUp(*disk_, messageFilePath_, n, text)) {
    case RecordStatus::kFound: return text;
    case RecordStatus::kNoFile: return "*** " + messageFilePath_ + " NICHT GEFUNDEN ***";
    case RecordStatus::kIndexError: return "*** INDEX FEHLER in " + messageFilePath_ + " ***";
    // A number past the end stays visible to the user: message 7 shows as [7].
    case RecordStatus::kPastEnd: return "[" + std::to_string(n) + "]";
    case RecordStatus::kNoTerminator: return "";
  }
  return "";
}

}  // namespace settings
