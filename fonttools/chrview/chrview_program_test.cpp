// CHRVIEW run as a user runs it, on fonts made by the other tools and on damaged ones.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fonttools/format/chr_format.h"
#include "tests/support/path_data_test_support.h"
#include "fonttools/format/rounding.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadText;
using testing_support::Run;
using testing_support::TempDir;
using Segment = std::array<double, 4>;

ProgramResult Chrview(const TempDir& dir, std::vector<std::string> args) {
  return Run({.program = "CHRVIEW", .args = std::move(args), .workDir = dir.path()});
}

// The straight segments of each cell's glyph path, keyed by the cell's code.
std::map<int, std::vector<Segment>> CellSegments(const std::string& svg) {
  std::map<int, std::vector<Segment>> cells;
  for (const auto& [code, absolute] : chrview::CellPaths(svg)) {
    std::istringstream path(absolute);
    char op;
    double x = 0, y = 0;
    while (path >> op) {  // "M0 0 L25 -100": the letter, then two numbers
      double nx, ny;
      path >> nx >> ny;
      if (op == 'L') cells[code].push_back({x, y, nx, ny});
      x = nx;
      y = ny;
    }
  }
  return cells;
}

TEST(ChrviewProgram, DrawsAConvertedFontStrokeForStrokeAsItsSource) {
  TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(MORVIA_SOURCE_DIR) / "samples" / "USERFONT.fnt",
                             dir / "USERFONT.fnt");
  ASSERT_EQ(testing_support::Run({.program = "FNTCONV", .args = {"USERFONT"}, .workDir = dir.path()}).exitCode, 0);
  ProgramResult r = Chrview(dir, {"USERFONT.chr", "-o", "USERFONT.svg"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::map<int, std::vector<Segment>> drawn = CellSegments(ReadText(dir / "USERFONT.svg"));

  // The source: reference lines give the field (0 to 2.6) and the origin (0, 0.54); a character
  // whose first stroke starts outside the field is moved to start at the origin.
  std::map<int, std::vector<Segment>> expected;
  std::ifstream fnt(dir / "USERFONT.fnt");
  std::string line, current;
  double shift = 0;
  auto grid = [](double v) { return chr::RoundHalfEven(v / 0.02); };
  for (int n = 0; std::getline(fnt, line); ++n) {
    if (n < 5) continue;
    std::istringstream nums(line.substr(8));
    double x1, y1, x2, y2;
    nums >> x1 >> y1 >> x2 >> y2;
    const std::string name = line.substr(0, 8);
    if (name != current) shift = (x1 < 0 || x1 > 2.6) ? -x1 : 0;
    current = name;
    const double gx = grid(x1 + shift), gy = grid(y1 - 0.54);
    // Both ends go onto the grid, so strokes that meet in the drawing meet on the grid too.
    expected[static_cast<unsigned char>(name[0])].push_back({gx, -gy, grid(x2 + shift), -grid(y2 - 0.54)});
  }
  ASSERT_EQ(expected.size(), 6u);
  for (auto& [code, segments] : expected) {
    std::vector<Segment> got = drawn[code];
    std::sort(got.begin(), got.end());
    std::sort(segments.begin(), segments.end());
    EXPECT_EQ(got, segments) << "character " << code;
  }
  EXPECT_TRUE(drawn[10].empty());  // the line feed and the space draw nothing
  EXPECT_TRUE(drawn[32].empty());
}

TEST(ChrviewProgram, TextAndStandardOutput) {
  TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(MORVIA_SOURCE_DIR) / "samples" / "USERFONT.fnt",
                             dir / "USERFONT.fnt");
  ASSERT_EQ(testing_support::Run({.program = "FNTCONV", .args = {"USERFONT"}, .workDir = dir.path()}).exitCode, 0);
  ProgramResult r = Chrview(dir, {"USERFONT.chr", "--text", "HA\\nW?"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
  EXPECT_NE(r.out.find("<path d=\"M0 0l0 -100"), std::string::npos);    // H at the origin
  EXPECT_NE(r.out.find("<path d=\"M46 0l25 -100"), std::string::npos);  // A after H's advance
  EXPECT_NE(r.out.find("<path d=\"M0 33l15 100"), std::string::npos);   // W a line feed (133) lower
  EXPECT_EQ(r.err, "CHRVIEW: character 63 is not in the font (left out)\n");
}

// A text typed in a UTF-8 terminal is drawn as the code page's codes: ü and € are codes 252 and 128
// in 1252 (the default), ü is 129 in 850; a character no code stands for is named and left out.
TEST(ChrviewProgram, ATextAsTypedIsDrawnInTheCodePage) {
  TempDir dir;
  std::vector<std::uint8_t> bytes;
  auto w = dos::ByteWriter::ToMemory(&bytes);
  chr::WriteSignature(w);
  chr::WriteCharRecord(w, {0, 0, {40, 14, 0}});
  for (int code : {0x5A, 0x80, 0xFC}) chr::WriteCharRecord(w, {static_cast<std::uint8_t>(code), 300, {0x20, 0}});
  w.Close();
  testing_support::WriteBytes(dir / "DE.chr", bytes);
  ProgramResult r = Chrview(dir, {"DE.chr", "--text", "Zü€Ω"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "CHRVIEW: \"Ω\" (U+03A9) is not in code page 1252 (left out)\n");
  // Four advances' worth of glyphs: Z, ü and € drawn one after another.
  EXPECT_NE(r.out.find("<path"), std::string::npos) << r.out;
  r = Chrview(dir, {"DE.chr", "--text", "Zü", "--codepage", "850"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "CHRVIEW: character 129 is not in the font (left out)\n");
  // A byte that is no UTF-8 is the code itself, as before.
  r = Chrview(dir, {"DE.chr", "--text", "Z\xfc"});
  EXPECT_EQ(r.err, "") << r.err;

  // At a cap height of 80 pixels the font's ascent (40 units in its header) is 80 pixels: 2 a unit.
  r = Chrview(dir, {"DE.chr", "--text", "Z\xfc", "--height", "80"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const size_t box = r.out.find("viewBox=\"");
  ASSERT_NE(box, std::string::npos);
  double x = 0, y = 0, boxWidth = 0, boxHeight = 0, width = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str() + box, "viewBox=\"%lf %lf %lf %lf\" width=\"%lf\"", &x, &y, &boxWidth, &boxHeight,
                        &width),
            5);
  EXPECT_DOUBLE_EQ(width, 2 * boxWidth);
  for (const char* bad : {"0", "x", "20000"})
    EXPECT_EQ(Chrview(dir, {"DE.chr", "--text", "Z", "--height", bad}).exitCode, 1);
}

TEST(ChrviewProgram, BadFontsAreNamedAndWhatCanBeDrawnIsDrawn) {
  TempDir dir;
  testing_support::WriteText(dir / "NOT.chr", "Zorvane FONT file. version 01.00.\x1a");
  ProgramResult r = Chrview(dir, {"NOT.chr", "-o", "NOT.svg"});
  EXPECT_EQ(r.exitCode, 106);
  EXPECT_EQ(r.err, "CHRVIEW: NOT.chr: not a font file (no \"Zorvane font file\" signature)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "NOT.svg"));

  std::vector<std::uint8_t> bytes;
  auto w = dos::ByteWriter::ToMemory(&bytes);
  chr::WriteSignature(w);
  chr::WriteCharRecord(w, {65, 400, {5, 5, 5, 5, 5, 0x40, 6, 6, 6, 6, 6, 0}});
  chr::WriteCharRecord(w, {66, 400, {0x40, 0x44, 0x48, 0}});
  w.Close();
  bytes.resize(bytes.size() - 2);
  testing_support::WriteBytes(dir / "CUT.chr", bytes);
  r = Chrview(dir, {"CUT.chr", "-o", "CUT.svg"});
  EXPECT_EQ(r.exitCode, 106);
  EXPECT_EQ(r.err,
            "CHRVIEW: CUT.chr: the font ends inside character 66 (drawn as far as it goes)\n"
            "CHRVIEW: character 65: position stack overflow (more than 4 positions saved)\n"
            "CHRVIEW: character 65: position stack underflow (nothing saved to return to)\n");
  const std::string svg = ReadText(dir / "CUT.svg");
  EXPECT_NE(svg.find("<path d=\"M0 0l4 0\"/>"), std::string::npos);       // 65
  EXPECT_NE(svg.find("<path d=\"M0 0l4 0 0 -4\"/>"), std::string::npos);  // what there is of 66
}

// A font that cannot be read twice (a pipe) draws the same as the file, damage and all.
TEST(ChrviewProgram, AFontFromAPipeDrawsAsFromTheFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/stdin to name a pipe by";
#endif
  TempDir dir;
  std::vector<std::uint8_t> bytes;
  auto w = dos::ByteWriter::ToMemory(&bytes);
  chr::WriteSignature(w);
  chr::WriteCharRecord(w, {0, 0, {12, 4, 0, 0}});
  chr::WriteCharRecord(w, {10, 0, {2, 8, 0, 0xF0, 0}});
  chr::WriteCharRecord(w, {66, 300, {0x24, 0x10, 0}});
  chr::WriteCharRecord(w, {65, 400, {0x40, 7, 66, 0x4C, 7, 67, 0}});
  chr::WriteCharRecord(w, {67, 200, {0x14, 0x18, 0x1C, 0}});
  w.Close();
  bytes.resize(bytes.size() - 1);
  testing_support::WriteBytes(dir / "CUT.chr", bytes);
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--text", "AB\nCA"}}) {
    std::vector<std::string> fromFile = {"CUT.chr"}, fromPipe = {"/dev/stdin"};
    fromFile.insert(fromFile.end(), args.begin(), args.end());
    fromPipe.insert(fromPipe.end(), args.begin(), args.end());
    const ProgramResult file = Chrview(dir, fromFile);
    const ProgramResult pipe = testing_support::Run({.program = "CHRVIEW",
                                                     .args = fromPipe,
                                                     .input = std::string(bytes.begin(), bytes.end()),
                                                     .workDir = dir.path()});
    EXPECT_EQ(file.exitCode, 106);
    EXPECT_EQ(pipe.exitCode, 106);
    EXPECT_EQ(pipe.out, file.out);
    // 65 at the origin, with 66 and what there is of 67 drawn in it.
    EXPECT_NE(file.out.find("M0 0l4 0 0 -2 1 0 0 4 0 -1 -1 0 0 1\""), std::string::npos) << file.out;
    EXPECT_EQ(file.err, "CHRVIEW: CUT.chr: the font ends inside character 67 (drawn as far as it goes)\n");
    EXPECT_EQ(pipe.err, "CHRVIEW: /dev/stdin: the font ends inside character 67 (drawn as far as it goes)\n");
  }
}

// Subshapes 33 to 40 each call the next six times over 2990 vectors in 41: a 3 KB font that is
// billions of strokes drawn out (tens of gigabytes of SVG for character 33 alone). Each character
// stops at the cap, named on standard error, and the run stays small and quick.
TEST(ChrviewProgram, NestedSubshapesAreDrawnUpToTheCap) {
  TempDir dir;
  std::vector<std::uint8_t> bytes;
  auto w = dos::ByteWriter::ToMemory(&bytes);
  chr::WriteSignature(w);
  chr::WriteCharRecord(w, {0, 0, {20, 7, 0, 0}});
  for (std::uint8_t code = 33; code < 41; ++code) {
    std::vector<std::uint8_t> calls;
    for (int i = 0; i < 6; ++i) calls.insert(calls.end(), {7, static_cast<std::uint8_t>(code + 1)});
    calls.push_back(0);
    chr::WriteCharRecord(w, {code, 500, calls});
  }
  std::vector<std::uint8_t> leaf;
  for (int i = 0; i < 1495; ++i) leaf.insert(leaf.end(), {0x12, 0x1E});
  leaf.push_back(0);
  chr::WriteCharRecord(w, {41, 500, leaf});
  w.Close();
  testing_support::WriteBytes(dir / "NEST.chr", bytes);

  // 40 draws 41 six times, well below the cap: only 33 to 39 reach it.
  std::string capped;
  for (int code = 33; code < 40; ++code) {
    capped += "CHRVIEW: character " + std::to_string(code) +
              ": more than 100000 bytes of pen commands, subshapes included (drawn up to there)\n";
  }
  ProgramResult r = Chrview(dir, {"NEST.chr", "-o", "NEST.svg"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, capped);
  const std::string svg = ReadText(dir / "NEST.svg");
  EXPECT_LT(svg.size(), 8'000'000u);  // about 0.4 MB a capped cell
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // A character within the cap is drawn whole.
  EXPECT_EQ(CellSegments(svg.substr(svg.rfind("<text", svg.find(">41 ) <tspan"))))[41].size(), 2990u);

  // A text of such characters: each one capped, the problem named once.
  r = Chrview(dir, {"NEST.chr", "--text", "!!!!!!!!"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, capped.substr(0, capped.find('\n') + 1));
  EXPECT_LT(r.out.size(), 8'000'000u);
  EXPECT_TRUE(r.out.ends_with("</svg>\n"));
}

TEST(ChrviewProgram, CommandLineAndFileErrors) {
  TempDir dir;
  ProgramResult r = Chrview(dir, {"MISSING.chr"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "Runtime error 2: file not found (MISSING.chr)\n");
  // A wrong command line is 1, apart from the run-time error 2 above; an option without its value
  // says so.
  EXPECT_EQ(Chrview(dir, {}).exitCode, 1);
  EXPECT_EQ(Chrview(dir, {"a.chr", "b.chr"}).exitCode, 1);
  EXPECT_EQ(Chrview(dir, {"a.chr", "--bogus"}).exitCode, 1);
  EXPECT_EQ(Chrview(dir, {"a.chr", "--codepage", "klingon"}).exitCode, 1);
  for (const char* option : {"-o", "--text", "--codepage"}) {
    r = Chrview(dir, {"a.chr", option});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind(std::string("CHRVIEW: ") + option + " needs ", 0), 0u) << r.err;
  }
  r = Chrview(dir, {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* choice : {"pen is down", "subshape", "12 to 15", "0 octants", "100000 bytes", "1600 pixels"}) {
    EXPECT_NE(r.out.find(choice), std::string::npos) << choice;
  }
}

}  // namespace
