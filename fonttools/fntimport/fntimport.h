#pragma once

#include <string>
#include <vector>

#include "fonttools/fntimport/font_converter.h"

namespace fntimport {

// Exit codes beside 0 (the font was written) and the run-time errors' DOS numbers (2, 3, 5, 32,
// 100, 101, and 106 for input that is not a Hershey font as it should be).
inline constexpr int kUsageError = 1;

// The limits of the options: a scale that keeps every glyph of the Hershey fonts within a record
// is far below the largest, which only keeps the arithmetic exact.
inline constexpr double kLargestScale = 100;
inline constexpr int kLargestSpacing = 327;  // an advance holds at most 327.67 units

struct CommandLine {
  std::string jhfName;  // as given, ".jhf" added when its own name has no "."
  std::string chrName;  // where the font goes
  ConvertOptions options;
  bool help = false;
};

// Reads FNTIMPORT font.jhf [name] [--first CODE] [--scale N] [--spacing UNITS] (an option's value
// may also follow a "="). Returns an empty string, or what is wrong with the command line.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine);

// The font's file name: `name` with ".chr" added when its own name has no "."; without a name, the
// Hershey file's name cut at the "." of its own name, + ".chr" (beside the Hershey file).
std::string FontFileName(const std::string& jhfName, const std::string& name);

// The FNTIMPORT program. Returns the exit code: 0 when the font was written, kUsageError for a wrong
// command line (with the reason and the usage on stderr). A Hershey file that cannot be read as
// one gives a line naming the file, line and glyph on stderr and throws RuntimeError 106; file
// failures throw RuntimeError. Nothing is replaced then.
int FntimportMain(const std::vector<std::string>& args);

extern const char* const kUsage;
extern const char* const kHelp;

}  // namespace fntimport
