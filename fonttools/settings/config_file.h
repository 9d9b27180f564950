#pragma once
// The installation configuration file ZORV.CFG and the directories it names. Internal to the
// settings unit; the tools reach it only through InitSettings.
//
// Files are read on the disk given. Paths are built with "\" as DOS writes them; on POSIX a "/" counts as a separator
// wherever a rule looks for one, and files are opened through dos::NativePath.

#include <string>

#include "platform/dos/disk.h"

namespace settings {

inline constexpr const char* kConfigFileName = "ZORV.CFG";

enum class ConfigStatus {
  kFound = 0,
  kNoDirectory = 1,  // the directory given was empty
  kNoFile = 2,       // ZORV.CFG cannot be opened there
  kNoKey = 3,        // the key is not in the file
};

struct ConfigValue {
  std::string value;  // empty unless found
  ConfigStatus status;
};

// The value of `key` (any letter case) in `directory` + ZORV.CFG: the first definition wins,
// comment ("!") and "[EOF]" lines are skipped, quotes are removed from the value.
ConfigValue ReadConfigValue(dos::Disk& disk, const std::string& directory, const std::string& key);

// The directory configured under "PATH" + name, with the net ("^") and project ("~") marks
// resolved, made absolute against `installDir`, ending in a separator.
std::string ResolveConfigDir(dos::Disk& disk, const std::string& installDir, const std::string& name);

// True for a character that separates directories in a path ("\", and "/" on POSIX).
bool IsPathSeparator(char c);
// The path with a separator at its end: kept when there is one, else "/" for a path written
// with "/" only and "\" for any other.
std::string WithTrailingSeparator(std::string path);

}  // namespace settings
