#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fonttools/fntimport/font_converter.h"
#include "platform/dos/disk.h"

namespace fntimport {

// Exit codes beside 0 (the font was written) and the run-time errors' DOS numbers (2, 3, 5, 32,
// 100, 101, and 106 for input that is not a font of its kind as it should be).
inline constexpr int kUsageError = 1;

// The limits of the options: a scale that keeps every glyph of the open fonts within a record is
// far below the largest, which only keeps the arithmetic exact.
inline constexpr double kLargestScale = 100;
inline constexpr int kLargestSpacing = 327;  // an advance holds at most 327.67 units

enum class SourceFormat { kHershey, kLibreCad, kSvg };

// Grid units per source unit unless --scale says otherwise: a Hershey capital of 21 units, a
// LibreCAD capital of 9 and an SVG font's capital of 700 (of 1000 to the em) all become 84 to 90.
double DefaultScale(SourceFormat format);

struct CommandLine {
  std::string sourceName;  // as given, ".jhf" added when its own name has no "."
  std::string chrName;     // where the font goes
  SourceFormat format = SourceFormat::kHershey;
  std::string codePage;  // as given; empty for the default (a Hershey font: its glyphs in file order)
  ConvertOptions options;
  bool help = false;
};

// Reads FNTIMPORT font [name] [--codepage CP] [--first CODE] [--scale N] [--spacing UNITS]
// [--no-compose] (an option's value may also follow a "="). The font's kind is its extension: .jhf, .lff or .svg, in
// any case. Returns an empty string, or what is wrong with the command line.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine);

// The font's file name: `name` with ".chr" added when its own name has no "."; without a name, the
// source file's name cut at the "." of its own name, + ".chr" (beside the source).
std::string FontFileName(const std::string& sourceName, const std::string& name);

// A font of a code page: codes from the first code to 254, except the line feed, take the code
// page's character; code 32 is the space.
struct MappedFont : ImportedFont {
  int codes = 0;                                   // the codes that have a character
  std::vector<std::pair<int, char32_t>> lacking;   // code and character the font has no glyph for
  std::vector<std::pair<int, char32_t>> composed;  // code and letter drawn from its base and a mark
  std::vector<std::string> warnings;               // a line for each glyph left out and why, and the like
};

// `glyph(c, out)` fills `out` with the glyph of character c, false when the font has none (and may
// throw SourceError for a glyph that cannot be read, GlyphLeftOut for one to leave out). `space` is
// code 32's. With options.compose an accented letter the font lacks is composed from its base and
// a mark (see compose.h), and so is one the font draws as another character (a placeholder, said
// in a warning).
MappedFont ConvertMapped(const chr::CodePage& page, const ConvertOptions& options,
                         const std::function<bool(char32_t, Glyph&)>& glyph, const Glyph& space);

// Curves are drawn as strokes within this many grid units of the true curve.
inline constexpr double kGridTolerance = 0.25;

// A LibreCAD font in the code page's codes; `open` gives the file from its start (see ReadLff),
// `name` names it in the warnings. Throws SourceError for what cannot be read.
MappedFont ConvertLff(const std::function<dos::TextReader()>& open, const std::string& name, const chr::CodePage& page,
                      const ConvertOptions& options);
// A Hershey font's glyphs as ASCII, the first as the space (its usual order), in the code page's
// codes. Throws SourceError for a record that cannot be read and for a file without a glyph.
MappedFont ConvertHersheyMapped(dos::TextReader& input, const chr::CodePage& page, const ConvertOptions& options);
// An SVG font, from the file's whole text, in the code page's codes. Every glyph is read. Throws
// SourceError for what cannot be read.
MappedFont ConvertSvgFont(std::string_view text, const chr::CodePage& page, const ConvertOptions& options);

// The FNTIMPORT program. Returns the exit code: 0 when the font was written, kUsageError for a wrong
// command line (with the reason and the usage on stderr). A source that cannot be read as a font of
// its kind gives a line naming the file, line and glyph on stderr and throws RuntimeError 106; file
// failures throw RuntimeError. Nothing is replaced then. Files are read and written on `disk`.
int FntimportMain(const std::vector<std::string>& args, dos::Disk& disk);

extern const char* const kUsage;
extern const char* const kHelp;

}  // namespace fntimport
