#include "fonttools/fntimport/fntimport.h"

#include <array>
#include <cstdio>
#include <map>
#include <string_view>

#include "fonttools/fntimport/compose.h"
#include "fonttools/fntimport/hershey_reader.h"
#include "fonttools/fntimport/lff_reader.h"
#include "fonttools/fntimport/svg_font_reader.h"
#include "platform/dos/command_line.h"
#include "platform/dos/file_io.h"
#include "platform/dos/file_name.h"
#include "platform/dos/runtime_error.h"

namespace fntimport {

const char* const kUsage =
    "FNTIMPORT font.jhf|font.lff|font.svg [name] [--codepage CP] [--first CODE] [--scale N] [--spacing UNITS] "
    "[--no-compose]";

const char* const kHelp =
    "FNTIMPORT font.jhf|font.lff|font.svg [name] [--codepage CP] [--first CODE] [--scale N] [--spacing UNITS]\n"
    "          [--no-compose]\n"
    "\n"
    "Converts an open stroke font into a vector font (.chr): a Hershey font (.jhf), a LibreCAD font\n"
    "(.lff) or a single-line SVG font (.svg). The font is name.chr, or without a name the source's\n"
    "own name with .chr beside it. A name without \".\" in its own name gets .chr (a source, .jhf).\n"
    "The font replaces an older one only once it is complete.\n"
    "\n"
    "  --codepage CP    the code page whose characters the codes take, 437, 850, 1250, 1252 or\n"
    "                   latin1 (default 1252 for LibreCAD and SVG fonts); code 32 is the space.\n"
    "                   A Hershey font's glyphs are ASCII from the space on: with --codepage\n"
    "                   they take their ASCII codes, without it codes in file order.\n"
    "                   An accented letter the font lacks is composed from its letter and the\n"
    "                   font's mark (its own ¨, ´, `, ^, ~, ¸ and the like, or two of its dots for\n"
    "                   a diaeresis), the mark centred over the letter; a letter the font draws\n"
    "                   as another character (a placeholder) is composed too, or left empty.\n"
    "                   ß, Æ, Ø and their like are never composed. What the font still lacks\n"
    "                   leaves its code empty; the summary names every such character, letters\n"
    "                   first, and the letters composed.\n"
    "  --no-compose     compose no letter: the codes take the font's own glyphs only\n"
    "  --first CODE     the first code to fill, 1 to 254 (default 32). A Hershey font's glyphs\n"
    "                   without --codepage take codes in file order from there, passing over 10\n"
    "                   (the line feed); glyphs after code 254 are left out, with a warning.\n"
    "  --scale N        grid units per source unit, above 0 and up to 100 (default 4 for .jhf:\n"
    "                   a Roman capital of 21 units becomes 84; 10 for .lff: a capital of 9\n"
    "                   becomes 90; 0.12 for .svg: a capital of 700 becomes 84)\n"
    "  --spacing UNITS  grid units added to every glyph's width, -327 to 327 (default 0)\n"
    "\n"
    "Each glyph keeps its origin on the baseline (a Hershey glyph's is its left bound, at y = 9);\n"
    "every point is scaled and rounded on its own, so strokes that meet stay met; arcs and curves\n"
    "become straight strokes within 0.25 units of the curve. The advance is a Hershey glyph's\n"
    "width, a LibreCAD glyph's drawing plus the font's letter spacing (the space: its word\n"
    "spacing), an SVG glyph's horiz-adv-x; scaled, rounded, plus the spacing. A move longer than a\n"
    "displacement byte (127 units) is split along its own line. The header's ascent and descent are\n"
    "how far the glyphs reach above and below the baseline (at most 255); the line feed moves down\n"
    "by ascent + descent and 6/127 of that again. A LibreCAD or SVG glyph too wide or too long for\n"
    "a record is left out, with a warning.\n"
    "\n"
    "Exit codes: 0 the font was written; 1 a wrong command line; 106 the file is not a font of its\n"
    "kind as it should be (the file, line and glyph are named); 2, 3, 5, 32, 100, 101 the file\n"
    "errors of the other font tools.\n";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number of decimal digits, with a sign when `signedValue`; false when it is none or
// lies outside lo..hi.
bool ParseWhole(std::string_view text, bool signedValue, int lo, int hi, int& value) {
  bool negative = false;
  if (signedValue && !text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Six digits keep the sum below a million, within a long; leading zeros count too, so 0000032 is
  // refused.
  if (text.empty() || text.size() > 6) return false;
  long v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  // Written only on success: a refused number leaves the caller's value as it was.
  value = static_cast<int>(v);
  return true;
}

// Digits with an optional fraction ("4", "2.5", ".5"), above 0 and up to kLargestScale.
bool ParseScale(std::string_view text, double& value) {
  // Read by hand, so signs and exponents are refused. For "2.5" whole becomes 2, then place 0.1
  // and fraction 0.5.
  double whole = 0, fraction = 0, place = 1;
  std::size_t i = 0, digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    if (digits < 10) whole = whole * 10 + (text[i] - '0');
  }
  // Counted before the fraction, so 0.1234 passes though it has five digits in all.
  if (digits > 3) return false;  // beyond the largest scale whatever follows
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
      place /= 10;
      fraction += (text[i] - '0') * place;
    }
  }
  if (digits == 0 || i != text.size()) return false;
  // Unlike ParseWhole, this sets `value` even when the range test then fails; ParseCommandLine
  // returns its message before the scale is used.
  value = whole + fraction;
  return value > 0 && value <= kLargestScale;
}

using dos::Quoted;

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The characters as the summary names them: each as itself and its code, "Ä 196".
std::string CharacterList(const std::vector<std::pair<int, char32_t>>& characters) {
  std::string list;
  for (const auto& [code, c] : characters) {
    if (!list.empty()) list += ", ";
    // A mark of its own or a space is named by its number.
    list += (c <= 0x20 || c == 0xA0 || c == 0xAD ? chr::CodePointName(c) : chr::Utf8(c)) + " " + std::to_string(code);
  }
  return list;
}

// The letters of the code pages: Latin, Greek and Cyrillic ones, the ligatures and ß.
bool IsLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'ª' || c == U'º' || c == U'µ' ||
         (c >= 0xC0 && c <= 0x24F && c != U'×' && c != U'÷') || (c >= 0x370 && c <= 0x3FF) ||
         (c >= 0x400 && c <= 0x4FF) || c == U'ƒ';
}

// The most glyphs one font holds: codes 1 to 254 less the line feed.
constexpr int kMostGlyphs = kLastCode - 1;

// The --first that makes room for `glyphs` glyphs, or 0 when none does.
int FirstThatFits(int glyphs) {
  if (glyphs > kMostGlyphs) return 0;
  // Counts back from code 254: 100 glyphs give 155, and 155 to 254 is 100 codes. At 10 or below,
  // the skipped line feed costs one more: 250 glyphs give 5, then 4, as 4 to 254 less code 10 is
  // 250 codes.
  const int first = kLastCode + 1 - glyphs;  // from 11 on, code 10 is not in the way
  return first > chr::kLineFeedCode ? first : first - 1;
}

std::string Units(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// The defaults bring a capital of each format to about the same height, 84 to 90 grid units. The
// return after the switch covers a value outside the enum.
double DefaultScale(SourceFormat format) {
  switch (format) {
    case SourceFormat::kHershey: return 4;
    case SourceFormat::kLibreCad: return 10;
    case SourceFormat::kSvg: return 0.12;
  }
  return 4;
}

std::string FontFileName(const std::string& sourceName, const std::string& name) {
  if (name.empty()) return dos::CutAtExtension(sourceName) + ".chr";
  return dos::HasExtension(name) ? name : name + ".chr";
}

std::string ParseCommandLine(const std::vector<std::string>& allArgs, CommandLine& commandLine) {
  bool scaleGiven = false;
  dos::ToolArguments read;
  ConvertOptions& o = commandLine.options;
  // The one option without a value.
  std::vector<std::string> args;
  for (const std::string& arg : allArgs) {
    if (arg == "--no-compose")
      o.compose = false;
    else
      args.push_back(arg);
  }
  std::string wrong = dos::ReadToolArguments(
      args, {"--first", "--scale", "--spacing", "--codepage"}, 2, read,
      [&](const std::string& option, const std::string& value) -> std::string {
        if (option == "--codepage") {
          if (!chr::FindCodePage(value))
            return "--codepage needs one of " + chr::CodePageNames() + ", not " + Quoted(value);
          commandLine.codePage = value;
        }
        if (option == "--scale") scaleGiven = true;
        if (option == "--first" && !ParseWhole(value, false, 1, kLastCode, o.firstCode)) {
          return "--first needs a character code from 1 to 254, not " + Quoted(value);
        }
        if (option == "--scale" && !ParseScale(value, o.scale)) {
          return "--scale needs grid units per source unit, a number above 0 and up to 100 such as 4 or 0.12, not " +
                 Quoted(value);
        }
        if (option == "--spacing" && !ParseWhole(value, true, -kLargestSpacing, kLargestSpacing, o.spacing)) {
          return "--spacing needs a whole number of grid units from -327 to 327, not " + Quoted(value);
        }
        return {};
      });
  commandLine.help = read.help;
  if (!wrong.empty() || read.help) return wrong;
  const std::vector<std::string>& names = read.names;
  if (names.empty()) return "no font named";
  commandLine.sourceName = dos::HasExtension(names[0]) ? names[0] : names[0] + ".jhf";
  const std::string& source = commandLine.sourceName;
  const std::size_t ownName = source.find_last_of("/\\:") + 1;  // 0 when there is no folder
  const std::size_t dot = source.rfind('.');
  const std::string extension = dot != std::string::npos && dot >= ownName ? Lower(source.substr(dot)) : "";
  if (extension == ".jhf") {
    commandLine.format = SourceFormat::kHershey;
  } else if (extension == ".lff") {
    commandLine.format = SourceFormat::kLibreCad;
  } else if (extension == ".svg") {
    commandLine.format = SourceFormat::kSvg;
  } else {
    return "FNTIMPORT reads Hershey (.jhf), LibreCAD (.lff) and SVG (.svg) fonts, not " +
           Quoted(commandLine.sourceName);
  }
  if (!scaleGiven) commandLine.options.scale = DefaultScale(commandLine.format);
  commandLine.chrName = FontFileName(commandLine.sourceName, names.size() > 1 ? names[1] : std::string());
  return {};
}

namespace {

// The character of the page, other than the letter `c`, that the font draws as it draws `c`, when
// that makes `c` a placeholder; 0 when none. An accented letter drawn as anything else is one (its
// base without the mark, another letter, a full stop); a letter of its own only when drawn as a
// sign that comes before it (ß as the full stop), not as a sign made from it (¡ from i), nor as a
// digit (O and 0 may well look alike).
char32_t DrawnAlike(char32_t c, const Glyph& drawing, const std::vector<std::pair<char32_t, Glyph>>& drawings) {
  if (!IsLetter(c)) return 0;
  const bool accented = Decompose(c).has_value();
  for (const auto& [other, glyph] : drawings) {
    const bool earlierSign = !IsLetter(other) && !(other >= U'0' && other <= U'9') && other < c;
    if (other != c && (accented || earlierSign) && SameDrawing(glyph, drawing)) return other;
  }
  return 0;
}

std::string Named(char32_t c) { return chr::Utf8(c) + " (" + chr::CodePointName(c) + ")"; }

}  // namespace

MappedFont ConvertMapped(const chr::CodePage& page, const ConvertOptions& options,
                         const std::function<bool(char32_t, Glyph&)>& glyph, const Glyph& space) {
  MappedFont font;
  FontBuilder builder(options);
  Glyph outline, composed;
  // What each character of the page is drawn as, to tell a placeholder: a letter drawn as another
  // character is drawn (romanc.lff's Ä as its ".").
  std::vector<std::pair<char32_t, Glyph>> drawings;
  if (options.compose) {
    for (int code = options.firstCode; code <= kLastCode; ++code) {
      const char32_t c = page.chars[static_cast<std::size_t>(code)];
      if (code == chr::kLineFeedCode || c == 0 || code == ' ') continue;
      try {
        if (glyph(c, outline)) drawings.emplace_back(c, outline);
      } catch (const GlyphLeftOut&) {
        // said below, when its code is filled
      }
    }
  }
  // What letters are composed from: the font's glyphs, but none that stands in for another (a mark
  // drawn as the full stop is no mark).
  const auto source = [&](char32_t c, Glyph& out) {
    if (!glyph(c, out)) return false;
    if (IsLetter(c)) return DrawnAlike(c, out, drawings) == 0;
    // Of signs drawn alike, the first in the page is the one drawn (the full stop, not the ¨ that
    // copies it).
    for (const auto& [other, drawing] : drawings) {
      if (other == c) return true;
      if (!IsLetter(other) && SameDrawing(drawing, out)) return false;
    }
    return true;
  };
  // By the character they are drawn as: those composed instead, and those left empty.
  std::map<char32_t, std::array<std::u32string, 2>> placeholders;
  // A composed letter that does not fit a record is left out like a glyph of the font's own.
  const auto addComposed = [&](int code, char32_t c) {
    composed.name = chr::CodePointName(c);
    try {
      builder.Add(composed, static_cast<std::uint8_t>(code));
    } catch (const SourceError& e) {
      font.warnings.push_back(Named(c) + " composed (code " + std::to_string(code) + ") left out: " + e.what());
      return false;
    }
    font.composed.emplace_back(code, c);
    return true;
  };
  for (int code = options.firstCode; code <= kLastCode; ++code) {
    const char32_t c = page.chars[static_cast<std::size_t>(code)];
    if (code == chr::kLineFeedCode || c == 0) continue;
    ++font.codes;
    try {
      if (code == ' ') {
        builder.Add(space, static_cast<std::uint8_t>(code));
      } else if (glyph(c, outline)) {
        const char32_t alike = options.compose ? DrawnAlike(c, outline, drawings) : 0;
        if (alike == 0) {
          builder.Add(outline, static_cast<std::uint8_t>(code));
        } else {
          // A placeholder: never drawn as what it stands in for. Composed, or left empty.
          const bool drawn = ComposeLetter(c, source, composed) && addComposed(code, c);
          if (!drawn) font.lacking.emplace_back(code, c);
          placeholders[alike][drawn ? 0 : 1].push_back(c);
        }
      } else if (!(options.compose && ComposeLetter(c, source, composed) && addComposed(code, c))) {
        font.lacking.emplace_back(code, c);
      }
    } catch (const GlyphLeftOut& e) {
      font.warnings.push_back("glyph " + e.glyph() + " (line " + std::to_string(e.line()) + ", code " +
                              std::to_string(code) + ") left out: " + e.what());
    }
  }
  for (const auto& [alike, letters] : placeholders) {
    const auto list = [](const std::u32string& cs) {
      std::string text;
      for (char32_t c : cs) text += (text.empty() ? "" : " ") + chr::Utf8(c);
      return text;
    };
    const std::size_t n = letters[0].size() + letters[1].size();
    std::string line = std::to_string(n) + (n == 1 ? " letter is" : " letters are") + " drawn as " + Named(alike) +
                       " in the font, a placeholder";
    if (!letters[0].empty()) line += "; composed from their letter and mark instead: " + list(letters[0]);
    if (!letters[1].empty()) line += "; left empty, with no mark to compose them from: " + list(letters[1]);
    font.warnings.push_back(line);
  }
  static_cast<ImportedFont&>(font) = builder.Finish();
  return font;
}

namespace {

// The whole of what `in` reads, up to `largest` bytes.
std::string ReadWhole(dos::ByteReader in, std::size_t largest, const std::function<void()>& tooLarge) {
  std::string text;
  std::uint8_t block[1 << 16];
  while (std::size_t n = in.Read(block, sizeof block)) {
    // Tested before the append, so the text cannot outgrow the limit. `tooLarge` has to throw: if
    // it returned, the block would be added after all.
    if (text.size() + n > largest) tooLarge();
    text.append(reinterpret_cast<const char*>(block), n);
  }
  return text;
}

// The glyph of the space: no strokes, an advance.
Glyph Space(double advance) {
  Glyph space;
  space.name = chr::CodePointName(' ');
  space.advance = advance;
  return space;
}

// Whether `c` is the character of a code the font fills.
bool Wanted(const chr::CodePage& page, const ConvertOptions& options, char32_t c) {
  // Has to accept the same codes as the loop in ConvertMapped, or a glyph that loop asks for could
  // have been passed over in reading.
  for (int code = options.firstCode; code <= kLastCode; ++code) {
    if (page.chars[static_cast<std::size_t>(code)] == c && code != chr::kLineFeedCode) return true;
  }
  return false;
}

std::string HeightText(const ImportedFont& font) {
  return "ascent " + std::to_string(font.ascent) + ", descent " + std::to_string(font.descent) + ", line feed " +
         std::to_string(font.lineFeed) + " units";
}

}  // namespace

// Each call of `open` gives a fresh reader of the same file. Wanted tells ReadLff which characters
// the codes need; their outlines are made later, one at a time, as ConvertMapped asks for them.
MappedFont ConvertLff(const std::function<dos::TextReader()>& open, const std::string& name, const chr::CodePage& page,
                      const ConvertOptions& options) {
  // Curves become strokes within a quarter of a grid unit.
  const double tolerance = kGridTolerance / options.scale;
  const LffFont font = ReadLff(open, [&](char32_t c) { return Wanted(page, options, c); });
  MappedFont mapped = ConvertMapped(
      page, options,
      [&](char32_t c, Glyph& out) {
        if (!font.glyphs.contains(c)) return false;
        LffOutline(font, c, tolerance, out);
        return true;
      },
      Space(font.wordSpacing));
  std::vector<std::string> faults;
  for (const std::string& fault : font.passedOver) faults.push_back(name + ", " + fault);
  mapped.warnings.insert(mapped.warnings.begin(), faults.begin(), faults.end());
  return mapped;
}

MappedFont ConvertHersheyMapped(dos::TextReader& input, const chr::CodePage& page, const ConvertOptions& options) {
  std::vector<HersheyGlyph> glyphs;
  HersheyReader reader(input);
  HersheyGlyph glyph;
  // ASCII from the space on: what is beyond it has no character.
  constexpr std::size_t kAscii = 0x7F - 0x20;
  while (reader.Next(glyph))
    if (glyphs.size() < kAscii) glyphs.push_back(glyph);
  if (glyphs.empty()) throw SourceError(1, "", "not a Hershey font: no glyph in it");
  Glyph space;
  HersheyOutline(glyphs[0], space);
  space.points.clear();
  return ConvertMapped(
      page, options,
      [&](char32_t c, Glyph& out) {
        if (c <= 0x20 || c >= 0x7F || c - 0x20 >= glyphs.size()) return false;
        HersheyOutline(glyphs[c - 0x20], out);
        return true;
      },
      space);
}

MappedFont ConvertSvgFont(std::string_view text, const chr::CodePage& page, const ConvertOptions& options) {
  // The tolerance is in source units: at a scale of 0.12, a quarter of a grid unit is about 2.08
  // of them.
  const double tolerance = kGridTolerance / options.scale;
  const SvgFont font = ReadSvgFont(text);
  // Every glyph is read, so a font is written only from a file that is whole.
  Glyph outline;
  for (const auto& [c, glyph] : font.glyphs) {
    // A trial run whose outline is thrown away. Only GlyphLeftOut is swallowed; another exception
    // leaves the function, even for a character the code page lacks.
    try {
      SvgOutline(glyph, chr::CodePointName(c), tolerance, outline);
    } catch (const GlyphLeftOut&) {
      // said when its code is filled, if it has one
    }
  }
  const auto space = font.glyphs.find(' ');
  return ConvertMapped(
      page, options,
      [&](char32_t c, Glyph& out) {
        const auto it = font.glyphs.find(c);
        if (it == font.glyphs.end()) return false;
        SvgOutline(it->second, chr::CodePointName(c), tolerance, out);
        return true;
      },
      Space(space != font.glyphs.end() ? space->second.advance : font.defaultAdvance));
}

int FntimportMain(const std::vector<std::string>& args, dos::Disk& disk) {
  CommandLine commandLine;
  std::string wrong = ParseCommandLine(args, commandLine);
  if (wrong.empty() && !commandLine.help) {
    if (disk.SameFile(commandLine.chrName, commandLine.sourceName)) {
      wrong = "the font would replace the file it is read from: give it another name";
    }
  }
  if (!wrong.empty()) {
    std::fprintf(stderr, "FNTIMPORT: %s\nUsage: %s (FNTIMPORT --help tells more)\n", wrong.c_str(), kUsage);
    return kUsageError;
  }
  if (commandLine.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }

  const ConvertOptions& options = commandLine.options;
  const chr::CodePage& page =
      *chr::FindCodePage(commandLine.codePage.empty() ? chr::kDefaultCodePage : commandLine.codePage);
  HersheyFont hershey;
  MappedFont mapped;
  const bool isHershey = commandLine.format == SourceFormat::kHershey && commandLine.codePage.empty();
  try {
    if (isHershey) {
      dos::TextReader input(disk.OpenForReading(commandLine.sourceName));
      hershey = ConvertFont(input, options);
    } else if (commandLine.format == SourceFormat::kHershey) {
      dos::TextReader input(disk.OpenForReading(commandLine.sourceName));
      mapped = ConvertHersheyMapped(input, page, options);
    } else {
      const std::string& name = commandLine.sourceName;
      if (commandLine.format == SourceFormat::kLibreCad) {
        mapped = ConvertLff([&] { return dos::TextReader(disk.OpenForReading(name)); }, name, page, options);
      } else {
        const std::string text = ReadWhole(disk.OpenForReading(name), kLargestSvgFont, [&] {
          throw SourceError(1, "",
                            "more than " + std::to_string(kLargestSvgFont >> 20) + " MB: no SVG font is that large");
        });
        mapped = ConvertSvgFont(text, page, options);
      }
    }
  } catch (const SourceError& e) {
    std::string where = commandLine.sourceName + ", line " + std::to_string(e.line());
    if (!e.glyph().empty()) where += ", glyph " + e.glyph();
    std::fflush(stdout);
    std::fprintf(stderr, "FNTIMPORT: %s: %s\n", where.c_str(), e.what());
    throw dos::RuntimeError(dos::kInvalidNumericFormat, where);
  }
  const ImportedFont& font = isHershey ? static_cast<const ImportedFont&>(hershey) : mapped;
  {
    // Written whole under a temporary name, then put in the place of an older font.
    const std::unique_ptr<dos::TempFile> out = disk.CreateTemp(commandLine.chrName, {});
    WriteFont(out->writer(), font);
    out->Replace();
  }

  if (isHershey) {
    std::string codes = font.glyphsWritten == 0
                            ? std::string("no codes")
                            : "codes " + std::to_string(font.firstCode) + " to " + std::to_string(font.lastCode);
    if (font.glyphsWritten > 0 && font.firstCode < chr::kLineFeedCode && font.lastCode > chr::kLineFeedCode) {
      codes += " (10 is the line feed)";
    }
    std::printf("FNTIMPORT: %d glyphs of %s as %s in %s (scale %s; %s)\n", font.glyphsWritten,
                commandLine.sourceName.c_str(), codes.c_str(), commandLine.chrName.c_str(),
                Units(options.scale).c_str(), HeightText(font).c_str());
  } else {
    std::printf("FNTIMPORT: %d of %d codes of code page %s from %s in %s (scale %s; %s)\n", font.glyphsWritten,
                mapped.codes, std::string(page.name).c_str(), commandLine.sourceName.c_str(),
                commandLine.chrName.c_str(), Units(options.scale).c_str(), HeightText(font).c_str());
    if (!mapped.composed.empty())
      std::printf("FNTIMPORT: composed from their letter and a mark: %s\n", CharacterList(mapped.composed).c_str());
    // Every character still lacking, letters first: what text in the font cannot show.
    std::vector<std::pair<int, char32_t>> letters, others;
    for (const auto& lacking : mapped.lacking) (IsLetter(lacking.second) ? letters : others).push_back(lacking);
    if (!letters.empty())
      std::printf("FNTIMPORT: lacking %zu %s: %s\n", letters.size(), letters.size() == 1 ? "letter" : "letters",
                  CharacterList(letters).c_str());
    if (!others.empty())
      std::printf("FNTIMPORT: lacking %zu other %s: %s\n", others.size(),
                  others.size() == 1 ? "character" : "characters", CharacterList(others).c_str());
  }
  std::fflush(stdout);
  for (const std::string& line : mapped.warnings) std::fprintf(stderr, "FNTIMPORT: warning: %s\n", line.c_str());
  // FNTSPACE leaves code 128 as it is (the product keeps it for itself): a character there stays
  // unspaced when the font is widened.
  constexpr int kUnspacedCode = 128;
  // (A Hershey font's glyphs are numbered, not characters: none of them is singled out.)
  std::string at128;
  if (const char32_t c = isHershey ? 0 : page.chars[kUnspacedCode]; c != 0) {
    bool lacks = false;
    for (const auto& [code, character] : mapped.lacking) lacks |= code == kUnspacedCode;
    if (!lacks) at128 = chr::Utf8(c) + " (" + chr::CodePointName(c) + ")";
  }
  if (!at128.empty())
    std::fprintf(stderr,
                 "FNTIMPORT: warning: code 128 holds %s, which FNTSPACE leaves unspaced (for a font that will be "
                 "spaced, --codepage latin1 keeps 128 empty)\n",
                 at128.c_str());
  if (hershey.glyphsWritten < hershey.glyphsRead) {
    const int first = FirstThatFits(hershey.glyphsRead);
    const int leftOut = hershey.glyphsRead - hershey.glyphsWritten;
    std::fprintf(stderr, "FNTIMPORT: warning: %d %s after code 254 left out, from glyph %s (line %d) on; %s\n", leftOut,
                 leftOut == 1 ? "glyph" : "glyphs", hershey.firstLeftOut.c_str(), hershey.firstLeftOutLine,
                 first > 0 ? ("--first " + std::to_string(first) + " or lower takes them all").c_str()
                           : ("one font holds at most " + std::to_string(kMostGlyphs) + " glyphs").c_str());
  }
  if (font.ascent > 255 || font.descent > 255) {
    std::fprintf(stderr,
                 "FNTIMPORT: warning: the glyphs reach %d units above and %d below the baseline; the header "
                 "holds at most 255 each (a smaller --scale fits)\n",
                 font.ascent, font.descent);
  }
  std::fflush(stderr);
  return 0;
}

}  // namespace fntimport
