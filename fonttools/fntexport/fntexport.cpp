/*
 * Writes a vector font's characters as the glyphs of an SVG font. FntexportMain checks the command
 * line, loads the font into a FontView and stops on damage before a temporary output exists;
 * WriteSvgFont then streams head, glyphs and closing tags to it. On the way each character goes
 * from ShapeRenderer's compact path through UpwardPath to absolute, y-upward commands.
 * ExportSummary brings back the counts, the codes left out and the drawing problems, printed once
 * Replace has put the file in place.
 */
#include "fonttools/fntexport/fntexport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/command_line.h"
#include "platform/dos/file_io.h"
#include "platform/dos/file_name.h"
#include "platform/dos/runtime_error.h"

namespace fntexport {

const char* const kUsage = "FNTEXPORT font.chr [out.svg] [--codepage CP]";

const char* const kHelp =
    "FNTEXPORT font.chr [out.svg] [--codepage CP]\n"
    "\n"
    "Writes a vector font (.chr) as a single-line SVG font: out.svg, or without it the font's own\n"
    "name with .svg beside it. The SVG font replaces an older file only once it is complete.\n"
    "\n"
    "  --codepage CP    the code page that says which character each code is: 437, 850, 1250,\n"
    "                   1252 or latin1 (default 1252). Codes without a character in it are left\n"
    "                   out, and named.\n"
    "\n"
    "Each character becomes a <glyph> with its unicode, a glyph-name, its advance (horiz-adv-x) and\n"
    "its strokes as M and L commands, in font units with y upward, drawn as CHRVIEW draws them\n"
    "(subshapes expanded, arcs as lines within 0.1 units). Codes 0 and 255 (data) and 10 (the line\n"
    "feed) are left out. units-per-em is the font's ascent plus descent; a text set at a size of 10\n"
    "is 10 high from the lowest descender to the highest ascender. Inkscape's Hershey Text and the\n"
    "pen-plotter tools set text in it; FNTIMPORT out.svg --scale 1 reads it back as it was.\n"
    "\n"
    "Exit codes: 0 the SVG font was written; 1 a wrong command line; 106 the file is not a vector\n"
    "font or is cut off; 2, 3, 5, 32, 100, 101 the file errors of the other font tools.\n";

namespace {

using dos::Quoted;

// Makes text fit for a double-quoted XML attribute. Bytes from 0x80 up pass through unchanged, so
// UTF-8 sequences stay whole; the cast to unsigned keeps them from counting as controls where char
// is signed.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Controls have no place in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20) {
          out.push_back(' ');
        } else {
          out.push_back(c);
        }
    }
  }
}

void AppendNumber(std::string& out, double value) { chrview::AppendNumber(out, value); }

// The renderer's path data ("M x y" then relative "l" pairs, y downward) as absolute M and L
// commands with y upward; `highest` and `lowest` take in its points.
std::string UpwardPath(const std::string& compact, double& highest, double& lowest) {
  std::string out;
  const char* p = compact.c_str();
  double x = 0, y = 0;
  char command = 0;
  auto number = [&] {
    while (*p == ' ') ++p;
    char* end;
    const double v = std::strtod(p, &end);
    p = end;
    return v;
  };
  // x and y stay in the renderer's downward coordinates and only the output is negated, so
  // relative steps add up correctly: "M 2 -5 l 3 -4" becomes "M 2 5 L 5 9".
  while (true) {
    while (*p == ' ') ++p;
    if (!*p) break;
    // A command letter holds until the next one, so further number pairs after one l are each
    // another line.
    if (*p == 'M' || *p == 'l') command = *p++;
    if (command == 'M') {
      x = number();
      y = number();
      out += out.empty() ? "M " : " M ";
    } else if (command == 'l') {
      x += number();
      y += number();
      out += " L ";
    } else {
      break;  // the renderer draws arcs as lines here: nothing else comes
    }
    AppendNumber(out, x);
    out.push_back(' ');
    AppendNumber(out, -y);
    highest = std::max(highest, -y);
    lowest = std::min(lowest, -y);
  }
  return out;
}

// Letters and digits name themselves; apart from the space, the rest take at least four hex
// digits: U+263A gives uni263A. Even eight digits with the prefix and the final zero need 12 of
// the 16 bytes.
std::string GlyphName(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, char(c));
  if (c == ' ') return "space";
  char name[16];
  std::snprintf(name, sizeof name, "uni%04X", static_cast<unsigned>(c));
  return name;
}

}  // namespace

std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine) {
  dos::ToolArguments read;
  std::string wrong =
      dos::ReadToolArguments(args, {"--codepage"}, 2, read, [&](const std::string&, const std::string& value) {
        // The name is checked here because FntexportMain dereferences the FindCodePage result
        // without a test of its own.
        if (!chr::FindCodePage(value))
          return "--codepage needs one of " + chr::CodePageNames() + ", not " + Quoted(value);
        commandLine.codePage = value;
        return std::string();
      });
  commandLine.help = read.help;
  // Help ends the parse before the names are looked at, so --help works with no font named.
  if (!wrong.empty() || read.help) return wrong;
  const std::vector<std::string>& names = read.names;
  if (names.empty()) return "no font named";
  commandLine.chrName = dos::HasExtension(names[0]) ? names[0] : names[0] + ".chr";
  commandLine.svgName = names.size() > 1 ? names[1] : dos::CutAtExtension(commandLine.chrName) + ".svg";
  return {};
}

void WriteSvgFont(const chrview::FontView& font, const std::string& family, const chr::CodePage& page,
                  dos::ByteWriter& out, ExportSummary& summary) {
  chrview::ShapeRenderer renderer([&](std::uint8_t code) { return font.Find(code); });
  // With arcs turned into lines the path holds just the M and l commands that UpwardPath can read.
  renderer.SetArcTolerance(kArcTolerance);
  chrview::ProblemList problems;
  // The codes written, with their characters.
  std::vector<std::pair<int, char32_t>> codes;
  for (int code = 1; code <= 254; ++code) {
    if (code == chr::kLineFeedCode || !font.Find(static_cast<std::uint8_t>(code))) continue;
    // A 0 in the page marks a code without a character; it is reported rather than exported, since
    // a glyph needs its unicode.
    const char32_t c = page.chars[static_cast<std::size_t>(code)];
    if (c == 0) {
      summary.withoutCharacter.push_back(code);
    } else {
      codes.emplace_back(code, c);
    }
  }
  // Draws one character from the origin, notes its problems and widens `highest` and `lowest` as a
  // side effect.
  auto draw = [&](const chr::CharRecord& record, double& highest, double& lowest) {
    std::string compact;
    std::vector<chrview::Problem> met;
    renderer.Render(record, {0, 0}, compact, met);
    problems.Add(met);
    return UpwardPath(compact, highest, lowest);
  };

  // The head needs the font's height: its header's, or for a font without one what the drawing
  // reaches (drawn once more for it).
  double highest = 0, lowest = 0;
  if (!font.hasHeader) {
    // Just the reach is kept: the paths are dropped, and the problem list is emptied before the
    // glyph loop, which draws the same characters again.
    for (const auto& [code, c] : codes) draw(*font.Find(static_cast<std::uint8_t>(code)), highest, lowest);
  }
  // Without a header, rounding outward keeps the drawing inside: a reach from -6.2 to 20.3 gives
  // ascent 21, descent 7 and 28 units per em. Both limits began at 0, so neither result is
  // negative.
  const int ascent = font.hasHeader ? font.ascent : static_cast<int>(std::ceil(highest));
  const int descent = font.hasHeader ? font.descent : static_cast<int>(std::ceil(-lowest));
  // A font without a header that draws nothing would otherwise get an em of 0.
  summary.unitsPerEm = std::max(ascent + descent, 1);
  const std::shared_ptr<const chr::CharRecord> space = font.Find(' ');
  // The font's space sets the default advance if the page has the space at code 32; otherwise half
  // an em does. Advances are kept in hundredths of a unit, so 1000 is written as 10.
  const bool spaceWritten = space && page.chars[' '] == U' ';
  const double defaultAdvance = spaceWritten ? space->advance / 100.0 : summary.unitsPerEm / 2.0;

  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">\n"
      "<defs>\n"
      "<font id=\"";
  AppendEscaped(text, family);
  text += "\" horiz-adv-x=\"";
  AppendNumber(text, defaultAdvance);
  text += "\">\n<font-face font-family=\"";
  AppendEscaped(text, family);
  // SVG gives the descent as a coordinate, below the baseline and so negative: 7 is written as -7.
  text += "\" units-per-em=\"" + std::to_string(summary.unitsPerEm) + "\" ascent=\"" + std::to_string(ascent) +
          "\" descent=\"" + std::to_string(-descent) + "\"/>\n<missing-glyph horiz-adv-x=\"";
  AppendNumber(text, defaultAdvance);
  text += "\"/>\n";
  out.Write(text);

  // The glyphs, each written as it is drawn.
  problems = {};
  for (const auto& [code, c] : codes) {
    const std::shared_ptr<const chr::CharRecord> record = font.Find(static_cast<std::uint8_t>(code));
    const std::string d = draw(*record, highest, lowest);
    text = "<glyph unicode=\"";
    AppendEscaped(text, chr::Utf8(c));
    text += "\" glyph-name=\"" + GlyphName(c) + "\" horiz-adv-x=\"";
    AppendNumber(text, record->advance / 100.0);
    text += "\"";
    // A character without strokes, such as the space, gets no d but still keeps its advance.
    if (!d.empty()) text += " d=\"" + d + "\"";
    text += "/>\n";
    out.Write(text);
    ++summary.glyphs;
  }
  out.Write(std::string_view("</font>\n</defs>\n</svg>\n"));
  summary.problems = problems.messages();
}

int FntexportMain(const std::vector<std::string>& args, dos::Disk& disk) {
  CommandLine commandLine;
  std::string wrong = ParseCommandLine(args, commandLine);
  if (wrong.empty() && !commandLine.help) {
    if (disk.SameFile(commandLine.svgName, commandLine.chrName)) {
      wrong = "the SVG font would replace the font it is made from: give it another name";
    }
  }
  if (!wrong.empty()) {
    std::fprintf(stderr, "FNTEXPORT: %s\nUsage: %s (FNTEXPORT --help tells more)\n", wrong.c_str(), kUsage);
    return kUsageError;
  }
  if (commandLine.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // The dereference relies on ParseCommandLine having refused unknown names.
  const chr::CodePage& page =
      *chr::FindCodePage(commandLine.codePage.empty() ? chr::kDefaultCodePage : commandLine.codePage);

  chrview::FontView font;
  chrview::LoadFont(disk.OpenForReading(commandLine.chrName), font);
  // A damaged font ends here, before CreateTemp, so an older SVG file keeps its content. All the
  // damage is listed first; the exception then gives exit code 106.
  if (!font.damage.empty()) {
    std::fflush(stdout);
    for (const std::string& d : font.damage)
      std::fprintf(stderr, "FNTEXPORT: %s: %s\n", commandLine.chrName.c_str(), d.c_str());
    throw dos::RuntimeError(dos::kInvalidNumericFormat, commandLine.chrName);
  }
  ExportSummary summary;
  const std::string& chrName = commandLine.chrName;
  // With no separator find_last_of gives npos, and adding 1 wraps to 0, the start of the name.
  // C:\FONTS\ROMAN.chr gives the family ROMAN.
  const std::size_t ownName = chrName.find_last_of("/\\:") + 1;
  const std::string family = dos::CutAtExtension(chrName.substr(ownName));
  {
    // Written as it is drawn, under a temporary name, then put in the place of an older file.
    const std::unique_ptr<dos::TempFile> out = disk.CreateTemp(commandLine.svgName, {});
    WriteSvgFont(font, family, page, out->writer(), summary);
    // If the writing throws, this line is not reached and the older file stays.
    out->Replace();
  }
  std::printf("FNTEXPORT: %d glyphs of %s in %s (code page %s; units-per-em %d, ascent %d, descent %d)\n",
              summary.glyphs, chrName.c_str(), commandLine.svgName.c_str(), std::string(page.name).c_str(),
              summary.unitsPerEm, font.ascent, font.descent);
  std::fflush(stdout);
  if (!summary.withoutCharacter.empty()) {
    std::string codes;
    for (int code : summary.withoutCharacter) codes += (codes.empty() ? "" : ", ") + std::to_string(code);
    std::fprintf(stderr, "FNTEXPORT: warning: code page %s has no character for %s: left out\n",
                 std::string(page.name).c_str(), codes.c_str());
  }
  for (const std::string& m : summary.problems) std::fprintf(stderr, "FNTEXPORT: %s\n", m.c_str());
  std::fflush(stderr);
  return 0;
}

}  // namespace fntexport
