#include "fonttools/chrview/shape_renderer.h"

#include <gtest/gtest.h>

#include <map>

#include "fonttools/chrview/font_view.h"
#include "fonttools/chrview/path_data_test_support.h"

namespace chrview {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Drawn {
  std::string path;
  Point end;
  std::vector<std::string> problems;
};

// Draws `bytes` as character 65 of a font that also holds `others`.
Drawn Draw(const Bytes& bytes, const std::map<std::uint8_t, Bytes>& others = {}) {
  std::map<std::uint8_t, chr::CharRecord> font;
  for (const auto& [code, b] : others) font[code] = {code, 0, b};
  ShapeRenderer renderer([&](std::uint8_t code) -> const chr::CharRecord* {
    auto it = font.find(code);
    return it == font.end() ? nullptr : &it->second;
  });
  Drawn d;
  std::vector<Problem> problems;
  d.end = renderer.Render({65, 0, bytes}, {0, 0}, d.path, problems);
  d.path = ToAbsolute(d.path);
  for (const Problem& p : problems) d.problems.push_back(std::to_string(p.code) + ": " + p.what);
  return d;
}

TEST(ShapeRenderer, KnownGeometry) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::map<std::uint8_t, Bytes> others;
    std::string path;
  } cases[] = {
      {"square from vectors", {0x40, 0x44, 0x48, 0x4C, 0}, {}, "M0 0 L4 0 L4 -4 L0 -4 L0 0"},
      {"diagonal directions", {0x12, 0x13, 0x1F, 0}, {}, "M0 0 L1 -1 L1.5 -2 L2.5 -1.5"},
      {"circle from two octant arcs", {10, 5, 0x04, 10, 5, 0x44, 0}, {}, "M0 0 A5 5 0 0 0 -10 0 A5 5 0 0 0 0 0"},
      {"clockwise half circle", {10, 5, 0x84, 0}, {}, "M0 0 A5 5 0 0 1 -10 0"},
      {"octant arc of 0 octants is a whole circle", {10, 5, 0x00, 0}, {}, "M0 0 A5 5 0 0 0 -10 0 A5 5 0 0 0 0 0"},
      // From 45 degrees to 112.5 degrees (an end offset of half an octant) on a circle of radius 4.
      {"fractional arc", {11, 0, 128, 0, 4, 0x12, 0}, {}, "M0 0 A4 4 0 0 0 -4.359 -0.867"},
      {"subshape at the pen position", {0x10, 7, 66, 0x14, 0}, {{66, {0x20, 0}}}, "M0 0 L1 0 L3 0 L3 -1"},
      {"position stack", {5, 0x40, 6, 0x44, 0}, {}, "M0 0 L4 0 M0 0 L0 -4"},
      {"scale", {4, 2, 0x10, 3, 2, 0x10, 3, 4, 0x40, 0}, {}, "M0 0 L2 0 L3 0 L4 0"},
      {"pen up and down", {2, 0x10, 1, 0x10, 2, 0x14, 0}, {}, "M1 0 L2 0"},
      {"displacements", {8, 3, 0xFC, 9, 0xFD, 4, 1, 0, 0, 0, 0x10, 0}, {}, "M0 0 L3 4 L0 0 L1 0 L2 0"},
      {"displacements are scaled, arcs are not", {4, 3, 8, 1, 0, 10, 1, 0x04, 0}, {}, "M0 0 L3 0 A1 1 0 0 0 1 0"},
      {"the end byte ends the shape", {0x10, 0, 0x10}, {}, "M0 0 L1 0"},
  };
  for (const auto& c : cases) {
    Drawn d = Draw(c.bytes, c.others);
    EXPECT_EQ(d.path, c.path) << c.what;
    EXPECT_EQ(d.problems, std::vector<std::string>{}) << c.what;
  }
}

TEST(ShapeRenderer, ProblemsAreReportedAndTheRestIsDrawn) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::map<std::uint8_t, Bytes> others;
    std::string path;
    std::vector<std::string> problems;
  } cases[] = {
      {"stack overflow", {5, 5, 5, 5, 5, 0x10, 0}, {}, "M0 0 L1 0", {"65: position stack overflow (more than 4 positions saved)"}},
      {"stack underflow", {6, 0x10, 0}, {}, "M0 0 L1 0", {"65: position stack underflow (nothing saved to return to)"}},
      {"undefined command", {0x10, 13, 0x10, 0}, {}, "M0 0 L1 0 L2 0", {"65: undefined command 13 (skipped)"}},
      {"missing subshape", {7, 99, 0x10, 0}, {}, "M0 0 L1 0", {"65: subshape 99 is not in the font (skipped)"}},
      {"command cut off", {0x10, 8, 5}, {}, "M0 0 L1 0", {"65: command 8 cut off at the end of the shape"}},
      {"unclosed list", {9, 1, 0, 1}, {}, "M0 0 L1 0", {"65: command 9 cut off at the end of the shape"}},
      {"divide by 0", {3, 0, 0x10, 0}, {}, "M0 0 L1 0", {"65: scale divided by 0 (ignored)"}},
  };
  for (const auto& c : cases) {
    Drawn d = Draw(c.bytes, c.others);
    EXPECT_EQ(d.path, c.path) << c.what;
    EXPECT_EQ(d.problems, c.problems) << c.what;
  }
  // A subshape that calls itself stops at the depth limit.
  Drawn cycle = Draw({7, 66, 0}, {{66, {0x10, 7, 66, 0}}});
  EXPECT_EQ(cycle.end.x, kMaxSubshapeDepth);
  ASSERT_EQ(cycle.problems.size(), 1u);
  EXPECT_EQ(cycle.problems[0], "65: subshapes nested deeper than 8 (skipped)");
}

TEST(AppendNumber, ShortAndStable) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0, "0"}, {-0.0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {1.0 / 3, "0.333"}, {-0.0001, "0"}, {1234.5678, "1234.568"}};
  for (const auto& c : cases) {
    std::string s;
    AppendNumber(s, c.v);
    EXPECT_EQ(s, c.text) << c.v;
  }
}

FontView Font(const std::vector<chr::CharRecord>& records) {
  std::vector<std::uint8_t> bytes;
  auto w = dos::ByteWriter::ToMemory(&bytes);
  chr::WriteSignature(w);
  for (const auto& r : records) chr::WriteCharRecord(w, r);
  w.Close();
  auto in = dos::ByteReader::FromBytes(bytes);
  FontView font;
  EXPECT_TRUE(LoadFont(in, font));
  return font;
}

TEST(FontView, SheetDrawsEveryDrawableRecordOnce) {
  FontView font = Font({{0, 0, {20, 7, 0, 0}}, {65, 400, {0x40, 0}}, {255, 0, {1, 2}}, {65, 100, {0x14, 0}}, {66, 0, {}}});
  EXPECT_EQ(font.ascent, 20);
  EXPECT_EQ(font.descent, 7);
  EXPECT_EQ(font.Find(65)->advance, 400);  // the first of two
  EXPECT_EQ(font.Find(255), nullptr);
  ProblemList problems;
  const std::string svg = DrawSheet(font, problems);
  std::size_t paths = 0;
  for (std::size_t p = 0; (p = svg.find("<path d=", p)) != std::string::npos; ++p) ++paths;
  EXPECT_EQ(paths, 3u);
  EXPECT_NE(svg.find("<path d=\"M0 0l4 0\"/>"), std::string::npos);
  EXPECT_NE(svg.find(">65 A</text>"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 "), std::string::npos);
  EXPECT_EQ(DrawSheet(font, problems), svg);  // the same font gives the same bytes
}

TEST(FontView, TextIsSetAtThePenAndLinesFollowTheLineFeed) {
  FontView font = Font({{0, 0, {10, 3, 0, 0}}, {10, 0, {2, 8, 0, 0xF0, 0}}, {65, 500, {0x10, 0}}, {66, 250, {0x14, 0}}});
  ProblemList problems;
  const std::string svg = DrawText(font, "AB\nBA?", problems);
  EXPECT_NE(svg.find("<path d=\"M0 0l1 0\"/>\n<path d=\"M5 0l0 -1\"/>\n<path d=\"M0 16l0 -1\"/>\n"
                     "<path d=\"M2.5 16l1 0\"/>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(problems.messages(), std::vector<std::string>{"character 63 is not in the font (left out)"});
}

TEST(FontView, CutOffFontKeepsWhatCouldBeRead) {
  std::vector<std::uint8_t> bytes;
  auto w = dos::ByteWriter::ToMemory(&bytes);
  chr::WriteSignature(w);
  chr::WriteCharRecord(w, {65, 100, {0x10, 0}});
  chr::WriteCharRecord(w, {66, 100, {0x10, 0x14, 0x18, 0}});
  w.Close();
  bytes.resize(bytes.size() - 2);
  auto in = dos::ByteReader::FromBytes(bytes);
  FontView font;
  ASSERT_TRUE(LoadFont(in, font));
  ASSERT_EQ(font.records.size(), 2u);
  EXPECT_EQ(font.records[1].shapeBytes, (Bytes{0x10, 0x14}));
  EXPECT_EQ(font.damage, std::vector<std::string>{"the font ends inside character 66 (drawn as far as it goes)"});
}

}  // namespace
}  // namespace chrview
