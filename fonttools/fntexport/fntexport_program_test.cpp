// FNTEXPORT run as a user runs it: the sample font (every pen command, subshapes and arcs) as an
// SVG font drawn as CHRVIEW draws it; code pages; broken fonts and wrong command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "fonttools/format/code_page.h"
#include "tests/support/path_data_test_support.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::ReadText;
using testing_support::Run;
using testing_support::TempDir;
using testing_support::WriteText;

ProgramResult Tool(const std::string& program, const TempDir& dir, std::vector<std::string> args) {
  return Run({.program = program, .args = std::move(args), .workDir = dir.path()});
}

std::string Attribute(const std::string& element, const std::string& name) {
  const std::size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 3;
  return element.substr(start, element.find('"', start) - start);
}

struct ExportedGlyph {
  std::string unicode, name, d;
  double advance = 0;
};

// The <glyph> elements of an SVG font, in order.
std::vector<ExportedGlyph> Glyphs(const std::string& svg) {
  std::vector<ExportedGlyph> glyphs;
  for (std::size_t at = 0; (at = svg.find("<glyph ", at)) != std::string::npos; ++at) {
    const std::string element = svg.substr(at, svg.find("/>", at) - at);
    glyphs.push_back({Attribute(element, "unicode"), Attribute(element, "glyph-name"), Attribute(element, "d"),
                      std::stod(Attribute(element, "horiz-adv-x"))});
  }
  return glyphs;
}

// A command of absolute path data: M or L to (x, y), or an arc A of `radius` ending at (x, y).
struct Step {
  char op;
  double x, y;
  double radius = 0;
};
std::vector<Step> Steps(const std::string& path) {
  std::vector<Step> steps;
  std::istringstream in(path);
  Step s;
  while (in >> s.op) {
    double ry, rotation, large, sweep;
    if (s.op == 'A') in >> s.radius >> ry >> rotation >> large >> sweep;
    if (!(in >> s.x >> s.y)) break;
    steps.push_back(s);
  }
  return steps;
}

TEST(FntexportProgram, TheSampleFontDrawsAsChrviewDrawsIt) {
  TempDir dir;
  fs::copy_file(fs::path(MORVIA_SOURCE_DIR) / "samples" / "SAMPLE.shp", dir / "SAMPLE.shp");
  ASSERT_EQ(Tool("SHPCOMP", dir, {"SAMPLE"}).exitCode, 0);
  ProgramResult r = Tool("FNTEXPORT", dir, {"SAMPLE"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "FNTEXPORT: 10 glyphs of SAMPLE.chr in SAMPLE.svg (code page 1252; units-per-em 27, ascent 20, descent "
            "7)\n");
  EXPECT_EQ(r.err, "");
  const std::string svg = ReadText(dir / "SAMPLE.svg");
  EXPECT_NE(svg.find("<font id=\"SAMPLE\" horiz-adv-x=\"10\">"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<font-face font-family=\"SAMPLE\" units-per-em=\"27\" ascent=\"20\" descent=\"-7\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<missing-glyph horiz-adv-x=\"10\"/>"), std::string::npos);

  ASSERT_EQ(Tool("CHRVIEW", dir, {"SAMPLE.chr", "-o", "sheet.svg"}).exitCode, 0);
  const std::map<int, std::string> cells = chrview::CellPaths(ReadText(dir / "sheet.svg"));
  const std::vector<ExportedGlyph> glyphs = Glyphs(svg);
  ASSERT_EQ(glyphs.size(), 10u);
  EXPECT_EQ(glyphs[0].unicode, " ");
  EXPECT_EQ(glyphs[0].name, "space");
  EXPECT_EQ(glyphs[0].d, "");
  for (const ExportedGlyph& glyph : glyphs) {
    const int code = static_cast<unsigned char>(glyph.unicode[0]);
    SCOPED_TRACE("code " + std::to_string(code));
    ASSERT_TRUE(cells.contains(code));
    // CHRVIEW's picture, y downward, with arcs; the SVG font, y upward, with lines only.
    const std::vector<Step> drawn = Steps(cells.at(code));
    const std::vector<Step> exported = Steps(glyph.d);
    std::size_t at = 0;
    for (const Step& step : drawn) {
      if (step.op != 'A') {
        ASSERT_LT(at, exported.size());
        EXPECT_EQ(exported[at].op, step.op);
        EXPECT_NEAR(exported[at].x, step.x, 0.001);
        EXPECT_NEAR(exported[at].y, -step.y, 0.001);
        ++at;
        continue;
      }
      // An arc: lines from the previous point to its end whose points all lie on a circle of its
      // radius through both ends.
      const double radius = step.radius, endX = step.x, endY = step.y;
      ASSERT_GT(at, 0u);
      const Step from = exported[at - 1];
      std::size_t end = at;
      while (end < exported.size() && exported[end].op == 'L' &&
             !(std::abs(exported[end].x - endX) < 0.001 && std::abs(exported[end].y + endY) < 0.001)) {
        ++end;
      }
      ASSERT_LT(end, exported.size()) << "the arc's end is not reached";
      const double mx = (from.x + endX) / 2, my = (from.y - endY) / 2;
      const double half = std::hypot(endX - from.x, -endY - from.y) / 2;
      const double off = std::sqrt(std::max(0.0, radius * radius - half * half));
      const double nx = -(-endY - from.y) / (2 * half), ny = (endX - from.x) / (2 * half);
      bool onCircle = false;
      for (double side : {1.0, -1.0}) {
        bool all = true;
        const double cx = mx + side * off * nx, cy = my + side * off * ny;
        for (std::size_t k = at; k <= end; ++k) {
          all = all && std::abs(std::hypot(exported[k].x - cx, exported[k].y - cy) - radius) <= 0.002;
          // Each line stays within 0.1 of the arc: its middle, where it strays most.
          const double middle =
              std::hypot((exported[k].x + exported[k - 1].x) / 2 - cx, (exported[k].y + exported[k - 1].y) / 2 - cy);
          all = all && radius - middle <= 0.1 + 0.002;
        }
        onCircle = onCircle || all;
      }
      EXPECT_TRUE(onCircle) << glyph.d;
      at = end + 1;
    }
    EXPECT_EQ(at, exported.size());
  }
}

// Codes the code page has no character for are left out and named; another code page takes them.
TEST(FntexportProgram, TheCodePageNamesEachGlyph) {
  TempDir dir;
  WriteText(dir / "dos.lff", "[263A] smile\n0,0;4,4\n\n[00E4] a\n0,0;0,4\n\n[0026] &\n0,0;1,1\n");
  ASSERT_EQ(Tool("FNTIMPORT", dir, {"dos.lff", "DOS", "--codepage", "437", "--first", "1"}).exitCode, 0);
  ProgramResult r = Tool("FNTEXPORT", dir, {"DOS.chr", "windows.svg"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "FNTEXPORT: warning: code page 1252 has no character for 1: left out\n");
  std::vector<ExportedGlyph> glyphs = Glyphs(ReadText(dir / "windows.svg"));
  ASSERT_EQ(glyphs.size(), 3u);  // the space, & and, at code 132, the low double quote
  EXPECT_EQ(glyphs[1].unicode, "&amp;");
  EXPECT_EQ(glyphs[2].unicode, chr::Utf8(0x201E));

  r = Tool("FNTEXPORT", dir, {"DOS.chr", "dos.svg", "--codepage=437"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  glyphs = Glyphs(ReadText(dir / "dos.svg"));
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[0].unicode, chr::Utf8(0x263A));
  EXPECT_EQ(glyphs[0].name, "uni263A");
  EXPECT_EQ(glyphs[0].d, "M 0 0 L 40 40");
  EXPECT_EQ(glyphs[3].unicode, chr::Utf8(0xE4));
}

// Subshapes calling subshapes of whole circles would draw millions of lines for one character: the
// lines an arc is drawn with count against the cap on a character's pen commands, so the file stays
// small and says where a character was cut.
TEST(FntexportProgram, ArcsInNestedSubshapesCannotMultiplyWithoutBound) {
  TempDir dir;
  std::string text = "*0,4,header\n(20,7,0,0)\n*66,5,circle\n1,10,(100,000),0\n";
  for (int code = 67; code <= 71; ++code) {
    text += "*" + std::to_string(code == 71 ? 65 : code) + ",17,calls\n";
    for (int i = 0; i < 8; ++i) text += "7," + std::to_string(code - 1) + ",";
    text += "0\n";
  }
  WriteText(dir / "NEST.shp", text);
  ASSERT_EQ(Tool("SHPCOMP", dir, {"NEST"}).exitCode, 0);
  ProgramResult r = Tool("FNTEXPORT", dir, {"NEST"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("more than 100000 bytes of pen commands, subshapes included (drawn up to there)"),
            std::string::npos)
      << r.err;
  const std::vector<ExportedGlyph> glyphs = Glyphs(ReadText(dir / "NEST.svg"));
  ASSERT_EQ(glyphs.size(), 6u);  // A to F
  EXPECT_EQ(glyphs[0].unicode, "A");
  const std::size_t lines = static_cast<std::size_t>(std::count(glyphs[0].d.begin(), glyphs[0].d.end(), 'L'));
  EXPECT_GT(lines, 50'000u);
  EXPECT_LE(lines, 100'000u + 256u);
  EXPECT_LT(fs::file_size(dir / "NEST.svg"), 10'000'000u);
}

TEST(FntexportProgram, BrokenFontsAndWrongCommandLinesWriteNothing) {
  TempDir dir;
  WriteText(dir / "NOFONT.chr", "Zorvane? no, a letter\n");
  WriteText(dir / "NOFONT.svg", "the older picture");
  ProgramResult r = Tool("FNTEXPORT", dir, {"NOFONT.chr"});
  EXPECT_EQ(r.exitCode, 106);
  EXPECT_EQ(r.err,
            "FNTEXPORT: NOFONT.chr: not a font file (no \"Zorvane font file\" signature)\n"
            "Runtime error 106: invalid numeric format (NOFONT.chr)\n");
  EXPECT_EQ(ReadText(dir / "NOFONT.svg"), "the older picture");
  EXPECT_FALSE(fs::exists(dir / "NOFONT.svg.tmp"));

  r = Tool("FNTEXPORT", dir, {"MISSING"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "Runtime error 2: file not found (MISSING.chr)\n");

  const std::string usage = "Usage: FNTEXPORT font.chr [out.svg] [--codepage CP] (FNTEXPORT --help tells more)\n";
  struct Case {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{}, "no font named"},
      {{"a.chr", "b.svg", "c"}, "one argument too many: \"c\""},
      {{"a.chr", "--codepage", "1253"}, "--codepage needs one of 437, 850, 1250, 1252, latin1, not \"1253\""},
      {{"a.chr", "--bold"}, "unknown option \"--bold\""},
      {{"a.chr", "a.chr"}, "the SVG font would replace the font it is made from: give it another name"},
  };
  for (const Case& c : cases) {
    r = Tool("FNTEXPORT", dir, c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "FNTEXPORT: " + c.first + "\n" + usage);
  }
  r = Tool("FNTEXPORT", dir, {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* point : {"--codepage", "units-per-em", "Hershey Text", "--scale 1", "Exit codes"}) {
    EXPECT_NE(r.out.find(point), std::string::npos) << point;
  }
}

}  // namespace
