#include "fonttools/fntimport/fntimport.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/dos/file_io.h"
#include "platform/dos/file_name.h"
#include "platform/dos/runtime_error.h"

namespace fntimport {

const char* const kUsage = "FNTIMPORT font.jhf [name] [--first CODE] [--scale N] [--spacing UNITS]";

const char* const kHelp =
    "FNTIMPORT font.jhf [name] [--first CODE] [--scale N] [--spacing UNITS]\n"
    "\n"
    "Converts a Hershey stroke font (.jhf) into a vector font (.chr): name.chr, or without a name\n"
    "the Hershey file's own name with .chr beside it. A name (or font) without \".\" in its own\n"
    "name gets .chr (.jhf). The font replaces an older one only once it is complete.\n"
    "\n"
    "  --first CODE     the code of the first glyph, 1 to 254 (default 32: the order of the Roman,\n"
    "                   Script and Gothic files); the glyphs take codes in file order, passing\n"
    "                   over 10 (the line feed). Glyphs after code 254 are left out, with a warning.\n"
    "  --scale N        grid units per Hershey unit, above 0 and up to 100 (default 4: a Roman\n"
    "                   capital, 21 Hershey units tall, becomes 84 units)\n"
    "  --spacing UNITS  grid units added to every glyph's width, -327 to 327 (default 0)\n"
    "\n"
    "Each glyph starts at its left bound on the baseline (Hershey y = 9); its advance is its right\n"
    "bound minus its left bound, scaled and rounded, plus the spacing. Every stroke is one pen-down\n"
    "path; a move longer than a displacement byte (127 units) is split along its own line. The\n"
    "header's ascent and descent are how far the glyphs reach above and below the baseline (at\n"
    "most 255); the line feed moves down by ascent + descent and 6/127 of that again.\n"
    "\n"
    "Exit codes: 0 the font was written; 1 a wrong command line; 106 the file is not a Hershey\n"
    "font as it should be (the file, line and glyph are named); 2, 3, 5, 32, 100, 101 the file\n"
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
  if (text.empty() || text.size() > 6) return false;
  long v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  value = static_cast<int>(v);
  return true;
}

// Digits with an optional fraction ("4", "2.5", ".5"), above 0 and up to kLargestScale.
bool ParseScale(std::string_view text, double& value) {
  double whole = 0, fraction = 0, place = 1;
  std::size_t i = 0, digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    if (digits < 10) whole = whole * 10 + (text[i] - '0');
  }
  if (digits > 3) return false;  // beyond the largest scale whatever follows
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
      place /= 10;
      fraction += (text[i] - '0') * place;
    }
  }
  if (digits == 0 || i != text.size()) return false;
  value = whole + fraction;
  return value > 0 && value <= kLargestScale;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The most glyphs one font holds: codes 1 to 254 less the line feed.
constexpr int kMostGlyphs = kLastCode - 1;

// The --first that makes room for `glyphs` glyphs, or 0 when none does.
int FirstThatFits(int glyphs) {
  if (glyphs > kMostGlyphs) return 0;
  const int first = kLastCode + 1 - glyphs;  // from 11 on, code 10 is not in the way
  return first > chr::kLineFeedCode ? first : first - 1;
}

std::string Units(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string FontFileName(const std::string& jhfName, const std::string& name) {
  if (name.empty()) return dos::CutAtExtension(jhfName) + ".chr";
  return dos::HasExtension(name) ? name : name + ".chr";
}

std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      commandLine.help = true;
      return {};
    }
    if (arg.size() < 2 || arg[0] != '-') {
      if (arg.empty()) return "an empty name";
      if (names.size() == 2) return "one argument too many: " + Quoted(arg);
      names.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string option = arg.substr(0, equals);
    if (option != "--first" && option != "--scale" && option != "--spacing") return "unknown option " + Quoted(arg);
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return option + " needs a value";
    }
    ConvertOptions& o = commandLine.options;
    if (option == "--first" && !ParseWhole(value, false, 1, kLastCode, o.firstCode)) {
      return "--first needs a character code from 1 to 254, not " + Quoted(value);
    }
    if (option == "--scale" && !ParseScale(value, o.scale)) {
      return "--scale needs grid units per Hershey unit, a number above 0 and up to 100 such as 4 or 2.5, not " +
             Quoted(value);
    }
    if (option == "--spacing" && !ParseWhole(value, true, -kLargestSpacing, kLargestSpacing, o.spacing)) {
      return "--spacing needs a whole number of grid units from -327 to 327, not " + Quoted(value);
    }
  }
  if (names.empty()) return "no Hershey font named";
  commandLine.jhfName = dos::HasExtension(names[0]) ? names[0] : names[0] + ".jhf";
  commandLine.chrName = FontFileName(commandLine.jhfName, names.size() > 1 ? names[1] : std::string());
  return {};
}

int FntimportMain(const std::vector<std::string>& args) {
  CommandLine commandLine;
  std::string wrong = ParseCommandLine(args, commandLine);
  if (wrong.empty() && !commandLine.help) {
    std::error_code ec;
    if (commandLine.chrName == commandLine.jhfName ||
        std::filesystem::equivalent(dos::NativePath(commandLine.chrName), dos::NativePath(commandLine.jhfName), ec)) {
      wrong = "the font would replace the Hershey file itself: give it another name";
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
  HersheyFont font;
  {
    dos::TextReader input(dos::ByteReader::Open(commandLine.jhfName));
    try {
      font = ConvertFont(input, options);
    } catch (const SourceError& e) {
      std::string where = commandLine.jhfName + ", line " + std::to_string(e.line());
      if (!e.glyph().empty()) where += ", glyph " + e.glyph();
      std::fflush(stdout);
      std::fprintf(stderr, "FNTIMPORT: %s: %s\n", where.c_str(), e.what());
      throw dos::RuntimeError(dos::kInvalidNumericFormat, where);
    }
  }
  {
    // Written whole under a temporary name, then put in the place of an older font.
    dos::ReplacingFile out(commandLine.chrName);
    WriteFont(out.writer(), font);
    out.Commit();
  }

  std::string codes = font.glyphsWritten == 0
                          ? std::string("no codes")
                          : "codes " + std::to_string(font.firstCode) + " to " + std::to_string(font.lastCode);
  if (font.glyphsWritten > 0 && font.firstCode < chr::kLineFeedCode && font.lastCode > chr::kLineFeedCode) {
    codes += " (10 is the line feed)";
  }
  std::printf("FNTIMPORT: %d glyphs of %s as %s in %s (scale %s; ascent %d, descent %d, line feed %d units)\n",
              font.glyphsWritten, commandLine.jhfName.c_str(), codes.c_str(), commandLine.chrName.c_str(),
              Units(options.scale).c_str(), font.ascent, font.descent, font.lineFeed);
  std::fflush(stdout);
  if (font.glyphsWritten < font.glyphsRead) {
    const int first = FirstThatFits(font.glyphsRead);
    const int leftOut = font.glyphsRead - font.glyphsWritten;
    std::fprintf(stderr, "FNTIMPORT: warning: %d %s after code 254 left out, from glyph %s (line %d) on; %s\n", leftOut,
                 leftOut == 1 ? "glyph" : "glyphs", font.firstLeftOut.c_str(), font.firstLeftOutLine,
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
