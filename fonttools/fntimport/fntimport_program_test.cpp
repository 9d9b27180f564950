// FNTIMPORT run as a user runs it: on every Hershey font Debian ships, drawn back with CHRVIEW and
// compared with the strokes of the source; on damaged files and wrong command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/path_data_test_support.h"
#include "fonttools/format/chr_format.h"
#include "fonttools/format/rounding.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::Run;
using testing_support::TempDir;
using testing_support::WriteText;

// Debian's hershey-fonts-data, installed by scripts/test.sh. A Windows build's tests run under Wine,
// which shows the host's "/" as drive Z:.
#ifdef _WIN32
const fs::path kHersheyFolder = "Z:/usr/share/hershey-fonts";
#else
const fs::path kHersheyFolder = "/usr/share/hershey-fonts";
#endif

ProgramResult Fntimport(const TempDir& dir, std::vector<std::string> args) {
  return Run({.program = "FNTIMPORT", .args = std::move(args), .workDir = dir.path()});
}

using chrview::FromSegment;
using chrview::Point;
using chrview::Polyline;

// A Hershey glyph as this test reads the file, on its own: a 5-column number, a 3-column count of
// pairs, the pairs (letter minus "R"), continued over as many lines as the count needs.
struct SourceGlyph {
  int left = 0, right = 0;
  std::vector<std::vector<std::pair<int, int>>> strokes;  // y downwards
};

std::vector<SourceGlyph> ReadHershey(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<SourceGlyph> glyphs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(' ') == std::string::npos) continue;
    const std::size_t count = std::stoul(lines[i].substr(5, 3));
    std::string pairs = lines[i].substr(8);
    while (pairs.size() < 2 * count) pairs += lines.at(++i);
    SourceGlyph g;
    g.left = pairs[0] - 'R';
    g.right = pairs[1] - 'R';
    g.strokes.emplace_back();
    for (std::size_t p = 2; p < 2 * count; p += 2) {
      if (pairs[p] == ' ' && pairs[p + 1] == 'R') {
        g.strokes.emplace_back();
      } else {
        g.strokes.back().emplace_back(pairs[p] - 'R', pairs[p + 1] - 'R');
      }
    }
    glyphs.push_back(g);
  }
  return glyphs;
}

bool Near(Point a, Point b) { return std::abs(a.x - b.x) <= 0.5 && std::abs(a.y - b.y) <= 0.5; }

// Whether the drawn polyline follows the source stroke: it starts at the stroke's first point and
// passes through each further point in turn, each within half a grid unit; points between them are
// where a move too long for one displacement was split, and lie on the line drawn between them.
std::string Follows(const Polyline& drawn, const Polyline& source) {
  if (drawn.empty() || !Near(drawn[0], source[0])) return "does not start at the stroke's first point";
  std::size_t at = 0;
  for (std::size_t j = 1; j < source.size(); ++j) {
    std::size_t next = at + 1;
    while (next < drawn.size() && !Near(drawn[next], source[j])) ++next;
    if (next == drawn.size()) return "does not reach point " + std::to_string(j) + " of the stroke";
    for (std::size_t k = at + 1; k < next; ++k) {
      if (FromSegment(drawn[k], drawn[at], drawn[next]) > 0.5) return "leaves the line to point " + std::to_string(j);
    }
    at = next;
  }
  if (at + 1 != drawn.size()) return "goes on after the stroke's last point";
  return {};
}

struct Pass {
  std::vector<std::string> options;
  double scale;
  int first, spacing;
};

// Every glyph of every font: its strokes as CHRVIEW draws them and its advance as the font holds it.
TEST(FntimportProgram, EveryDebianHersheyFontDrawsAsItsSource) {
  if (!fs::is_directory(kHersheyFolder)) {
    GTEST_SKIP() << kHersheyFolder.string()
                 << " is missing: install Debian's hershey-fonts-data (scripts/test.sh does) to check the fonts";
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kHersheyFolder)) {
    if (entry.path().extension() == ".jhf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files.size(), 32u);

  // The default, and a scale that rounds. Under Wine every run costs a fraction of a second, so
  // the Windows build takes the default only; tests/windows/font_pipeline.sh compares a rounding
  // scale with the native build byte for byte.
  const std::vector<Pass> runs = {
      {{}, 4, 32, 0},
#ifndef _WIN32
      {{"--scale", "2.5", "--first", "40", "--spacing", "3"}, 2.5, 40, 3},
#endif
  };
  TempDir dir;
  for (const fs::path& file : files) {
    const std::string name = file.stem().string();
    const std::vector<SourceGlyph> source = ReadHershey(file);
    for (const Pass& run : runs) {
      SCOPED_TRACE(name + " at scale " + std::to_string(run.scale));
      std::vector<std::string> args = {file.string(), name};
      args.insert(args.end(), run.options.begin(), run.options.end());
      ProgramResult r = Fntimport(dir, args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      ProgramResult view = testing_support::Run(
          {.program = "CHRVIEW", .args = {name + ".chr", "-o", name + ".svg"}, .workDir = dir.path()});
      ASSERT_EQ(view.exitCode, 0) << view.err;
      EXPECT_EQ(view.err, "");
      std::string others;
      std::map<int, std::vector<Polyline>> drawn = chrview::CellPolylines(ReadText(dir / (name + ".svg")), &others);
      EXPECT_EQ(others, "");

      std::map<int, std::int16_t> advances;
      auto font = dos::ByteReader::FromBytes(ReadBytes(dir / (name + ".chr")));
      ASSERT_TRUE(chr::CheckSignature(font));
      chr::CharRecord record;
      while (chr::ReadCharRecord(font, record).status == chr::ReadStatus::kRecord) {
        EXPECT_EQ(advances.count(record.charCode), 0u) << "code " << int(record.charCode) << " twice";
        advances[record.charCode] = record.advance;
      }
      // The header, the line feed and one record for every glyph.
      EXPECT_EQ(advances.size(), source.size() + 2);
      EXPECT_TRUE(drawn[10].empty());

      int code = run.first;
      double highest = 0, lowest = 0;
      for (std::size_t g = 0; g < source.size(); ++g, ++code) {
        const SourceGlyph& glyph = source[g];
        SCOPED_TRACE("glyph " + std::to_string(g) + ", code " + std::to_string(code));
        // Where the glyph lies at the scale: its left bound on the baseline (y = 9) at the origin.
        std::vector<Polyline> strokes;
        for (const auto& stroke : glyph.strokes) {
          if (stroke.size() < 2) continue;  // a stroke of one point draws nothing
          Polyline line;
          for (auto [x, y] : stroke) {
            line.push_back({(x - glyph.left) * run.scale, (y - 9) * run.scale});
            highest = std::min(highest, line.back().y);
            lowest = std::max(lowest, line.back().y);
          }
          // A stroke that starts where the last one ended goes on in the same path.
          if (!strokes.empty() && strokes.back().back().x == line[0].x && strokes.back().back().y == line[0].y) {
            strokes.back().insert(strokes.back().end(), line.begin() + 1, line.end());
          } else {
            strokes.push_back(line);
          }
        }
        const std::vector<Polyline>& got = drawn[code];
        ASSERT_EQ(got.size(), strokes.size());
        for (std::size_t s = 0; s < strokes.size(); ++s) {
          const std::string fault = Follows(got[s], strokes[s]);
          EXPECT_EQ(fault, "") << "stroke " << s;
        }
        const double width = chr::RoundHalfEven((glyph.right - glyph.left) * run.scale) + run.spacing;
        EXPECT_EQ(advances[code], width * 100);
      }
      // The header: how far the glyphs reach above and below the baseline.
      const std::vector<std::uint8_t> header = ReadBytes(dir / (name + ".chr"));
      EXPECT_EQ(header[chr::kAscentOffset], chr::RoundHalfEven(-highest));
      EXPECT_EQ(header[chr::kDescentOffset], chr::RoundHalfEven(lowest));
    }
  }
}

TEST(FntimportProgram, ConvertsBesideTheSourceAndSaysWhatItMade) {
  TempDir dir;
  fs::create_directories(dir / "fonts.v2");
  WriteText(dir / "fonts.v2" / "roman.jhf", "12345  1JZ\n  714  9MWRFRT RRYQZR[SZRY\n    9  3RVRFRd\n");
  ProgramResult r = Fntimport(dir, {"fonts.v2/roman"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "FNTIMPORT: 3 glyphs of fonts.v2/roman.jhf as codes 32 to 34 in fonts.v2/roman.chr (scale 4; ascent 84, "
            "descent 36, line feed 126 units)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::is_regular_file(dir / "fonts.v2" / "roman.chr"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // only the folder

  // Named, from a folder to the current one; an older font of that name is replaced.
  WriteText(dir / "R.chr", "old");
  r = Fntimport(dir, {"fonts.v2/roman.jhf", "R", "--first", "8", "--scale", "1.5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "FNTIMPORT: 3 glyphs of fonts.v2/roman.jhf as codes 8 to 11 (10 is the line feed) in R.chr (scale 1.5; "
            "ascent 32, descent 14, line feed 48 units)\n");
  const std::vector<std::uint8_t> font = ReadBytes(dir / "R.chr");
  EXPECT_TRUE(chr::HasSignature(font));
  EXPECT_FALSE(fs::exists(dir / "R.chr.tmp"));

  // The font never takes the place of its own source.
  r = Fntimport(dir, {"fonts.v2/roman.jhf", "fonts.v2/roman.jhf"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "FNTIMPORT: the font would replace the file it is read from: give it another name\n"
            "Usage: FNTIMPORT font.jhf|font.lff|font.svg [name] [--codepage CP] [--first CODE] [--scale N] [--spacing "
            "UNITS] [--no-compose] (FNTIMPORT --help tells more)\n");
}

TEST(FntimportProgram, BadInputNamesTheLineAndGlyphAndReplacesNothing) {
  TempDir dir;
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"12345  1JZ\n   42  5MWRFRT\n",
       "FNTIMPORT: BAD.jhf, line 2, glyph 42: the file ends inside the glyph: 5 pairs counted, 3 found\n"
       "Runtime error 106: invalid numeric format (BAD.jhf, line 2, glyph 42)\n"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n",
       "FNTIMPORT: BAD.jhf, line 1: not a Hershey font: a glyph record starts with a 5-column glyph number and a "
       "3-column pair count, this line with \"<svg xml\"\n"
       "Runtime error 106: invalid numeric format (BAD.jhf, line 1)\n"},
      {"12345  1JZ\r\n   42  3MWRFR\x01\r\n",
       "FNTIMPORT: BAD.jhf, line 2, glyph 42: byte 0x01 in column 14 is not a coordinate letter (they run from \"!\" "
       "to "
       "\"~\"; a blank only in the pen-up pair \" R\")\n"
       "Runtime error 106: invalid numeric format (BAD.jhf, line 2, glyph 42)\n"},
      {"   42  2MWRFRT\n",
       "FNTIMPORT: BAD.jhf, line 1, glyph 42: the record goes on after its 2 counted pairs (column 13: \"RT\"): the "
       "pair "
       "count does not match\n"
       "Runtime error 106: invalid numeric format (BAD.jhf, line 1, glyph 42)\n"},
      {"",
       "FNTIMPORT: BAD.jhf, line 1: not a Hershey font: no glyph in it\n"
       "Runtime error 106: invalid numeric format (BAD.jhf, line 1)\n"},
  };
  for (const Case& c : cases) {
    WriteText(dir / "BAD.jhf", c.text);
    WriteText(dir / "BAD.chr", "the older font");
    ProgramResult r = Fntimport(dir, {"BAD.jhf"});
    EXPECT_EQ(r.exitCode, 106);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadText(dir / "BAD.chr"), "the older font");
    EXPECT_FALSE(fs::exists(dir / "BAD.chr.tmp"));
  }

  ProgramResult r = Fntimport(dir, {"NONE"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "Runtime error 2: file not found (NONE.jhf)\n");
  EXPECT_FALSE(fs::exists(dir / "NONE.chr"));
}

TEST(FntimportProgram, WrongCommandLinesAreUsageErrors) {
  TempDir dir;
  const std::string usage =
      "Usage: FNTIMPORT font.jhf|font.lff|font.svg [name] [--codepage CP] [--first CODE] [--scale N] [--spacing UNITS] "
      "[--no-compose] (FNTIMPORT --help tells more)\n";
  struct Case {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{}, "no font named"},
      {{"x.jhf", "--scale", "0"},
       "--scale needs grid units per source unit, a number above 0 and up to 100 such as 4 "
       "or 0.12, not \"0\""},
      {{"x.jhf", "--first", "255"}, "--first needs a character code from 1 to 254, not \"255\""},
      {{"x.jhf", "--spacing", "wide"}, "--spacing needs a whole number of grid units from -327 to 327, not \"wide\""},
      {{"x.jhf", "--italic"}, "unknown option \"--italic\""},
  };
  for (const Case& c : cases) {
    ProgramResult r = Fntimport(dir, c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "FNTIMPORT: " + c.first + "\n" + usage);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  ProgramResult r = Fntimport(dir, {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* point : {"--first", "--scale", "--spacing", "254", "y = 9", "127", "6/127", "Exit codes"}) {
    EXPECT_NE(r.out.find(point), std::string::npos) << point;
  }
}

// More glyphs than codes: the font takes them up to code 254 (255 holds data), and says which
// were left out and what --first takes them all.
TEST(FntimportProgram, GlyphsPastCode254AreLeftOutWithAWarning) {
  TempDir dir;
  auto glyphs = [](int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      char line[32];
      std::snprintf(line, sizeof line, "%5d  3RVRFRT\n", i);
      text += line;
    }
    return text;
  };
  WriteText(dir / "MANY.jhf", glyphs(230));
  ProgramResult r = Fntimport(dir, {"MANY.jhf"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('(')), "FNTIMPORT: 223 glyphs of MANY.jhf as codes 32 to 254 in MANY.chr ");
  EXPECT_EQ(r.err,
            "FNTIMPORT: warning: 7 glyphs after code 254 left out, from glyph 224 (line 224) on; --first 25 or "
            "lower takes them all\n");
  auto font = dos::ByteReader::FromBytes(ReadBytes(dir / "MANY.chr"));
  ASSERT_TRUE(chr::CheckSignature(font));
  chr::CharRecord record;
  int records = 0;
  while (chr::ReadCharRecord(font, record).status == chr::ReadStatus::kRecord) ++records;
  EXPECT_EQ(records, 225);
  EXPECT_EQ(record.charCode, 254);

  EXPECT_EQ(Fntimport(dir, {"MANY.jhf", "--first", "25"}).err, "");
  WriteText(dir / "MANY.jhf", glyphs(254));
  r = Fntimport(dir, {"MANY.jhf", "--first", "1"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            "FNTIMPORT: warning: 1 glyph after code 254 left out, from glyph 254 (line 254) on; one font holds "
            "at most 253 glyphs\n");
}

}  // namespace

namespace {

// Code 128 is one FNTSPACE leaves unspaced: a font that fills it is warned of, with the code page
// that keeps it empty.
TEST(FntimportProgram, AGlyphAtCode128IsWarnedOf) {
  TempDir dir;
  WriteText(dir / "euro.lff", "[0041] A\n0,0;2.5,9;5,0\n\n[20ac] euro\n0,0;4,4\n");
  const std::string warning =
      "FNTIMPORT: warning: code 128 holds \u20ac (U+20AC), which FNTSPACE leaves unspaced (for a font that will be "
      "spaced, --codepage latin1 keeps 128 empty)\n";
  ProgramResult r = Fntimport(dir, {"euro.lff"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, warning);
  for (const char* page : {"latin1", "850"}) {  // 128 empty, or Ç, which the font lacks
    r = Fntimport(dir, {"euro.lff", "--codepage", page});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << page;
  }
}

// LibreCAD and SVG fonts take the code page's codes: what the summary says, a glyph too wide for
// a record left out with a warning, faults naming the file, line and glyph.
TEST(FntimportProgram, UnicodeFontsFillTheCodePageAndSayWhatTheyLack) {
  TempDir dir;
  WriteText(dir / "tiny.lff",
            "# LetterSpacing: 3\n# WordSpacing: 6.75\n\n[0041] A\n0,0;2.5,9;5,0\n\n[00e4] a\n0,0;4,4\n\n"
            "[0057] W\n0,0;40,9\n");
  ProgramResult r = Fntimport(dir, {"tiny.lff"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Every character it lacks is named, letters first (Ä is A and ¨, which it lacks).
  std::size_t at = 0;
  for (const char* part :
       {"FNTIMPORT: 3 of 217 codes of code page 1252 from tiny.lff in tiny.chr (scale 10; ascent 90, "
        "descent 0, line feed 94 units)\nFNTIMPORT: lacking 121 letters: B 66, C 67, ",
        ", z 122, ƒ 131, ", ", Ä 196, ", ", ß 223, ", ", þ 254\n",
        "FNTIMPORT: lacking 92 other characters: ! 33, \" 34, ", ", € 128, ", ", U+00A0 160, ", ", ÷ 247\n"}) {
    at = r.out.find(part, at);
    ASSERT_NE(at, std::string::npos) << part << "\n" << r.out;
  }
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
  EXPECT_EQ(r.err,
            "FNTIMPORT: warning: glyph U+0057 (line 10, code 87) left out: an advance of 430 units, beyond the 327 a "
            "record holds: use a smaller --scale or --spacing\n");
  // The space (word spacing 6.75: 68 units, halves to even), A and a umlaut at their codes.
  std::map<int, int> advances;
  auto font = dos::ByteReader::FromBytes(ReadBytes(dir / "tiny.chr"));
  ASSERT_TRUE(chr::CheckSignature(font));
  chr::CharRecord record;
  while (chr::ReadCharRecord(font, record).status == chr::ReadStatus::kRecord)
    advances[record.charCode] = record.advance;
  EXPECT_EQ(advances, (std::map<int, int>{{0, 0}, {10, 0}, {32, 6800}, {65, 8000}, {0xE4, 7000}}));

  // Code page 437 puts the a umlaut at 132 and has characters from code 1 on.
  r = Fntimport(dir, {"tiny.lff", "DOS", "--codepage", "437", "--first", "1", "--scale", "5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('(')), "FNTIMPORT: 4 of 253 codes of code page 437 from tiny.lff in DOS.chr ");
  EXPECT_EQ(r.err, "");

  WriteText(dir / "tiny.svg",
            "<svg><font horiz-adv-x=\"500\"><glyph unicode=\"\xC3\x9F\" horiz-adv-x=\"550\" d=\"M 0 0 L 0 700\"/>"
            "</font></svg>\n");
  r = Fntimport(dir, {"tiny.svg", "--codepage=latin1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find(';')),
            "FNTIMPORT: 2 of 190 codes of code page latin1 from tiny.svg in tiny.chr (scale 0.12");
}

TEST(FntimportProgram, BrokenUnicodeFontsNameTheLineAndGlyphAndReplaceNothing) {
  TempDir dir;
  struct Case {
    std::string file, text, message;
  } cases[] = {
      {"BAD.lff", "[0041] A\n0,0;1,1\n1,1;x\n",
       "FNTIMPORT: BAD.lff, line 3, glyph U+0041: vertex 2, \"x\", is not x,y or x,y,Ab\n"
       "Runtime error 106: invalid numeric format (BAD.lff, line 3, glyph U+0041)\n"},
      {"BAD.svg", "<svg><font horiz-adv-x=\"1\">\n<glyph unicode=\"A\" d=\"M 0 0 A 1 1 0 0 0 2 2\"/></font></svg>",
       "FNTIMPORT: BAD.svg, line 2, glyph U+0041: path data, character 7: \"A\" is not one of the commands a "
       "single-line font is read with (M, L, H, V, C, Z)\n"
       "Runtime error 106: invalid numeric format (BAD.svg, line 2, glyph U+0041)\n"},
      {"BAD.svg", "<svg><font horiz-adv-x=\"1\">\n<glyph unicode=\"A\"></font></svg>",
       "FNTIMPORT: BAD.svg, line 2: </font> closes <glyph>\n"
       "Runtime error 106: invalid numeric format (BAD.svg, line 2)\n"},
  };
  for (const Case& c : cases) {
    WriteText(dir / c.file, c.text);
    WriteText(dir / "BAD.chr", "the older font");
    ProgramResult r = Fntimport(dir, {c.file});
    EXPECT_EQ(r.exitCode, 106);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadText(dir / "BAD.chr"), "the older font");
    EXPECT_FALSE(fs::exists(dir / "BAD.chr.tmp"));
  }

  const std::string usage =
      "Usage: FNTIMPORT font.jhf|font.lff|font.svg [name] [--codepage CP] [--first CODE] [--scale N] [--spacing "
      "UNITS] [--no-compose] (FNTIMPORT --help tells more)\n";
  struct UsageCase {
    std::vector<std::string> args;
    std::string first;
  } usages[] = {
      {{"font.ttf"}, "FNTIMPORT reads Hershey (.jhf), LibreCAD (.lff) and SVG (.svg) fonts, not \"font.ttf\""},
      {{"x.lff", "--codepage", "1253"}, "--codepage needs one of 437, 850, 1250, 1252, latin1, not \"1253\""},
  };
  for (const UsageCase& c : usages) {
    ProgramResult r = Fntimport(dir, c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "FNTIMPORT: " + c.first + "\n" + usage);
  }
}

}  // namespace
