#pragma once
// FNTEXPORT: a vector font (.chr) as a single-line SVG font, for the SVG-font world of pen plotters
// and Inkscape's Hershey Text.

#include <string>
#include <vector>

#include "fonttools/chrview/font_view.h"
#include "fonttools/format/code_page.h"
#include "platform/dos/disk.h"
#include "platform/dos/file_io.h"

namespace fntexport {

inline constexpr int kUsageError = 1;
// How far a line drawn for an arc may stray from the arc, in font units.
inline constexpr double kArcTolerance = 0.1;

struct CommandLine {
  std::string chrName;
  std::string svgName;   // the font's name cut at its extension, + ".svg", unless given
  std::string codePage;  // as given; empty for the default
  bool help = false;
};

// Reads FNTEXPORT font.chr [out.svg] [--codepage CP]. Returns an empty string, or what is wrong.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine);

struct ExportSummary {
  int glyphs = 0;
  int unitsPerEm = 0;
  std::vector<int> withoutCharacter;  // drawable codes the code page has no character for
  std::vector<std::string> problems;  // what could not be drawn as written, as CHRVIEW says it
};

// The SVG font of `font`: <font> with horiz-adv-x, <font-face> with units-per-em (ascent plus
// descent), ascent and descent, <missing-glyph>, and a <glyph> for every drawable code but the line
// feed that has a character in `page`, with unicode, glyph-name, horiz-adv-x and d of M and L
// commands only, y upward, drawn as CHRVIEW draws the character (subshapes expanded, arcs as lines
// within kArcTolerance).
// It goes to `out` as it is drawn: memory does not grow with the font.
void WriteSvgFont(const chrview::FontView& font, const std::string& family, const chr::CodePage& page,
                  dos::ByteWriter& out, ExportSummary& summary);

// The FNTEXPORT program: 0 when the SVG font was written, kUsageError for a wrong command line; a
// file that is no font or is cut off gives a line on stderr and throws RuntimeError 106, file
// failures throw RuntimeError. Files are read and written on `disk`.
int FntexportMain(const std::vector<std::string>& args, dos::Disk& disk);

extern const char* const kUsage;
extern const char* const kHelp;

}  // namespace fntexport
