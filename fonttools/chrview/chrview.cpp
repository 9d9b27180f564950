/*
 * Turns a font file into an SVG picture from the command line. The arguments are parsed and
 * checked first, then the text is converted to codes of the chosen code page, and only then is the
 * disk touched. LoadFont indexes the font, and DrawSheet or DrawText reads the shapes from it
 * while drawing, passing the SVG piece by piece to a sink that writes to a temporary file or to
 * standard output. Damage found while loading and problems found while drawing are collected on
 * the way and listed on standard error at the end, but only damage changes the exit code.
 */
#include "fonttools/chrview/chrview.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fonttools/chrview/font_view.h"
#include "fonttools/format/code_page.h"
#include "platform/dos/file_io.h"

namespace chrview {

namespace {

// The exit codes of a wrong command line and of a file that is no font (or a cut-off one), as the
// other tools have them.
constexpr int kUsageError = 1;
constexpr int kNotAFont = 106;

}  // namespace

// Printed with fputs, not as a format string, so a percent sign in it would need no doubling. The
// program test looks for several of its phrases, such as "pen is down" and "0 octants".
const char* const kHelp =
    "CHRVIEW font.chr [-o out.svg] [--text \"some text\"] [--codepage NAME] [--height PIXELS]\n"
    "\n"
    "Draws a vector font (.chr) as an SVG picture, to the file given with -o or to standard output.\n"
    "Without --text: a sheet of every character in a grid of 16 columns, each cell labelled with its\n"
    "code, and the character the code stands for in the code page with its U+ number; the origin is\n"
    "marked red, the advance width blue.\n"
    "The cells are as high as the font's ascent and descent. With --text: the text laid out as the\n"
    "CAD product sets it: each character drawn at the pen position and advanced by its width; at a\n"
    "line break (\\n in the text) the pen goes back to the start of the line and moves as the\n"
    "line-feed character (code 10) moves it. The text is taken as typed in a UTF-8 terminal: each\n"
    "character is drawn as the code that stands for it in the code page (--codepage: 437, 850, 1250,\n"
    "1252 or latin1; default 1252, as FNTIMPORT fills a font); a byte that is no part of UTF-8 is\n"
    "that code itself. A character the code page lacks is left out and named. --height sets the text\n"
    "at that cap height: the font's ascent, as its header states it (FNTSIZE changes it), is that many\n"
    "pixels.\n"
    "The picture is 4 pixels to the shape unit, drawn smaller where that would make it wider than\n"
    "1600 pixels (its viewBox keeps the whole drawing, so a viewer can zoom in without loss).\n"
    "\n"
    "How the pen commands are drawn where the format leaves it open:\n"
    "  - the pen is down at the start of every shape;\n"
    "  - a subshape whose code is not in the font is skipped and listed once; subshapes nest at\n"
    "    most 8 deep;\n"
    "  - the undefined commands 12 to 15 are skipped and listed;\n"
    "  - arcs are drawn with their own radius (the scale factor applies to vectors and\n"
    "    displacements), as their share of the advance width is computed;\n"
    "  - an octant arc of 0 octants is a whole circle;\n"
    "  - the font header record (code 0) and code 255 hold data, not pen commands: not drawn;\n"
    "  - a character stops after 100000 bytes of pen commands, the bytes of a subshape counted each\n"
    "    time it is drawn: subshapes calling subshapes can make billions of strokes of a small\n"
    "    font, while a real character stays far below (one record holds at most 65535 bytes).\n"
    "\n"
    "Problems (a position stack that over- or underflows, a command cut off at the end of its shape,\n"
    "a character that reaches the 100000 bytes, a character missing from the text) are listed on\n"
    "standard error with the character code; the rest is still drawn.\n"
    "\n"
    "Exit codes: 0 when the font was read whole, even with such problems; 1 for a wrong command line;\n"
    "106 when it is not a font or is cut off inside a character (what could be read is still drawn);\n"
    "2, 3, 5, 100, 101 for a run-time error of the disk (Runtime error N: ...).\n";

// Changing one of these constants stops the build until the help is reworded. The other numbers in
// the help, such as the 16 columns and the exit codes, are not checked here and must be kept in
// step by hand.
static_assert(kMaxCommandBytes == 100'000 && kMaxPictureWidth == 1600 && kPixelsPerUnit == 4,
              "kHelp states the cap and the picture size");

// Every command line check returns before the font is opened, so a wrong option gives 1 even when
// the font does not exist. A dos::RuntimeError from the disk is not caught here and passes to the
// caller.
int ChrviewMain(const std::vector<std::string>& args, dos::Disk& disk) {
  std::string fontPath, outPath, text, height, codePage(chr::kDefaultCodePage);
  bool haveText = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h" || a == "/?") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // The next argument is taken as the value whatever it looks like: in "--text -o" the text is
    // "-o". A repeated option keeps its last value.
    if (a == "-o" || a == "--text" || a == "--codepage" || a == "--height") {
      if (i + 1 == args.size()) {
        std::fprintf(stderr, "CHRVIEW: %s needs %s (CHRVIEW --help tells how to call it)\n", a.c_str(),
                     a == "-o"         ? "a file name"
                     : a == "--text"   ? "a text"
                     : a == "--height" ? "a height in pixels"
                                       : "a code page");
        return kUsageError;
      }
      (a == "-o" ? outPath : a == "--text" ? text : a == "--height" ? height : codePage) = args[++i];
      // `a` still refers to the option, not to the value just taken. The flag is kept apart from
      // `text` so that --text with an empty string still draws a text and not the sheet.
      haveText = haveText || a == "--text";
    } else if (a.empty() || a[0] == '-' || !fontPath.empty()) {
      std::fprintf(stderr, "CHRVIEW: unexpected argument \"%s\" (CHRVIEW --help tells how to call it)\n", a.c_str());
      return kUsageError;
    } else {
      fontPath = a;
    }
  }
  if (fontPath.empty()) {
    std::fputs("CHRVIEW: no font given (CHRVIEW --help tells how to call it)\n", stderr);
    return kUsageError;
  }
  // A cap height of 1 to 10000 pixels.
  double capHeight = 0;
  // The whole value must be a number: "80" passes, "80px" stops at the "p" and is refused. The
  // range test is negated so that NaN, for which both comparisons are false, is refused too.
  // Without --height, capHeight stays 0 and DrawText uses its default scale.
  if (!height.empty()) {
    char* end = nullptr;
    capHeight = std::strtod(height.c_str(), &end);
    if (*end != '\0' || !(capHeight >= 1 && capHeight <= 10000)) {
      std::fprintf(stderr, "CHRVIEW: --height %s is not a height from 1 to 10000 pixels\n", height.c_str());
      return kUsageError;
    }
  }
  // Looked up without --text as well, since the sheet labels its cells from this page.
  const chr::CodePage* page = chr::FindCodePage(codePage);
  if (!page) {
    std::fprintf(stderr, "CHRVIEW: no code page \"%s\" (%s)\n", codePage.c_str(), chr::CodePageNames().c_str());
    return kUsageError;
  }
  // Written "\n" on the command line stands for a line break.
  for (std::size_t p; (p = text.find("\\n")) != std::string::npos;) text.replace(p, 2, "\n");
  std::u32string lacking;
  text = chr::TextAsCodes(text, *page, lacking);
  for (char32_t c : lacking)
    std::fprintf(stderr, "CHRVIEW: \"%s\" (%s) is not in code page %s (left out)\n", chr::Utf8(c).c_str(),
                 chr::CodePointName(c).c_str(), std::string(page->name).c_str());

  FontView font;
  // False means the signature is missing, and then no output is created. A font cut off inside a
  // character still gives true, with a line in font.damage, and is drawn.
  const bool isFont = LoadFont(disk.OpenForReading(fontPath), font);
  ProblemList problems;
  if (isFont) {
    // The picture goes out as it is drawn; a file takes its name only once it is complete.
    std::unique_ptr<dos::TempFile> file;
    if (!outPath.empty()) file = disk.CreateTemp(outPath, {});
    const SvgSink sink = [&](std::string_view piece) {
      if (file) {
        file->writer().Write(piece);
      } else {
        std::fwrite(piece.data(), 1, piece.size(), stdout);
      }
    };
    if (haveText) {
      DrawText(font, text, problems, sink, capHeight);
    } else {
      DrawSheet(font, problems, sink, page);
    }
    // Not reached when drawing throws, so a half-written picture never takes the name outPath.
    if (file) file->Replace();
  }
  for (const std::string& d : font.damage) std::fprintf(stderr, "CHRVIEW: %s: %s\n", fontPath.c_str(), d.c_str());
  for (const std::string& m : problems.messages()) std::fprintf(stderr, "CHRVIEW: %s\n", m.c_str());
  // A font cut inside character 66 gives 106 although its picture was written, while a stack
  // overflow in character 65 alone gives 0.
  return isFont && font.damage.empty() ? 0 : kNotAFont;
}

}  // namespace chrview
