/*
 * Looks up keys in the configuration file and builds configured directories from them.
 * ResolveConfigDir calls ReadConfigValue for each key it needs, and each call opens the file and
 * scans it from the top, so nothing is cached between calls. It uses only the value and ignores
 * the status: a missing file, key or directory all act as an empty setting.
 */
#include "fonttools/settings/config_file.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/dos/file_io.h"
#include "platform/dos/runtime_error.h"

namespace settings {

namespace {

constexpr std::size_t kMaxLineLength = 120;
constexpr std::size_t kMaxValueLength = 80;
constexpr std::size_t kMaxFileNameLength = 80;

std::string UpperCase(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimTrailingBlanks(std::string text) {
  auto last = text.find_last_not_of(' ');
  // Text of blanks alone gives npos and is erased from 0, leaving it empty.
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

bool IsEofLine(const std::string& line) { return line.size() >= 5 && UpperCase(line.substr(0, 5)) == "[EOF]"; }

// An upper-case drive letter and a colon: "C:..."
bool IsDrivePath(const std::string& path) {
  return path.size() >= 2 && path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':';
}

std::optional<dos::TextReader> OpenConfig(dos::Disk& disk, const std::string& path) {
  try {
    return dos::TextReader(disk.OpenForReading(path));
  } catch (const dos::RuntimeError&) {
    return std::nullopt;  // any failure to open is "cannot be opened"
  }
}

}  // namespace

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\';
#else
  return c == '\\' || c == '/';
#endif
}

std::string WithTrailingSeparator(std::string path) {
  if (!path.empty() && IsPathSeparator(path.back())) return path;
  bool slashesOnly = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
  path.push_back(slashesOnly && IsPathSeparator('/') ? '/' : '\\');
  return path;
}

ConfigValue ReadConfigValue(dos::Disk& disk, const std::string& directory, const std::string& key) {
  const std::string wanted = UpperCase(key);
  if (directory.empty()) return {"", ConfigStatus::kNoDirectory};
  std::string path = directory.substr(0, kMaxValueLength) + kConfigFileName;
  if (path.size() > kMaxFileNameLength) path.resize(kMaxFileNameLength);
  auto config = OpenConfig(disk, path);
  if (!config) return {"", ConfigStatus::kNoFile};

  std::string line;
  while (config->ReadLine(line, kMaxLineLength)) {
    // An "[EOF]" line does not end the search; keys after it are still found.
    if (line.empty() || line[0] == '!' || IsEofLine(line)) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (UpperCase(TrimTrailingBlanks(line.substr(0, eq))) != wanted) continue;
    std::string value = line.substr(eq + 1);
    // For a value of blanks alone find_first_not_of gives npos; min turns that into the full
    // length, so everything is erased.
    value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
    value = TrimTrailingBlanks(value.substr(0, kMaxValueLength));
    // Quotes go last, after trimming, so blanks inside them survive: "A " in quotes keeps its
    // blank. The quotes therefore count toward the 80 characters.
    std::erase(value, '"');
    return {value, ConfigStatus::kFound};
  }
  return {"", ConfigStatus::kNoKey};
}

std::string ResolveConfigDir(dos::Disk& disk, const std::string& installDir, const std::string& name) {
  const std::string upperName = UpperCase(name);

  std::string netDir;
  if (ReadConfigValue(disk, installDir, "DONET").value == "TRUE") {
    std::string net = ReadConfigValue(disk, installDir, "PATHNET").value;
    // Any other form leaves netDir empty, and a "^" mark then adds nothing.
    if (IsDrivePath(net)) netDir = WithTrailingSeparator(net);
  }

  std::string projectDir;
  if (ReadConfigValue(disk, installDir, "DOPROJECT").value == "TRUE") {
    std::string project = ReadConfigValue(disk, installDir, "PATHPROJECT").value;
    if (project.size() >= 2) {
      // A relative project directory is taken as written, without a separator after it.
      projectDir = IsDrivePath(project) ? WithTrailingSeparator(project) : installDir + project;
    }
  }

  std::string value = ReadConfigValue(disk, installDir, "PATH" + upperName).value;
  std::string prefix;
  // The "^" is tested before the "~", so both marks work only in that order. With PATHNET set to
  // N:\ZORV, the value ^LANG gives N:\ZORV\LANG\.
  if (!value.empty() && value[0] == '^') {
    prefix += netDir;
    value.erase(0, 1);
  }
  if (!value.empty() && value[0] == '~') {
    prefix += projectDir;
    value.erase(0, 1);
  }
  std::string dir = prefix + value;
  bool absolute = !dir.empty() && (IsPathSeparator(dir[0]) || (dir.size() >= 2 && dir[1] == ':'));
  // Joined without adding a separator, so installDir must already end in one. An unset key leaves
  // dir empty and yields installDir itself.
  if (!absolute) dir = installDir + dir;
  return WithTrailingSeparator(dir);
}

}  // namespace settings
