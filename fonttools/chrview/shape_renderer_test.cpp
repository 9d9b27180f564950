#include "fonttools/chrview/shape_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>

#include "fonttools/chrview/font_view.h"
#include "tests/support/path_data_test_support.h"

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
  std::map<std::uint8_t, std::shared_ptr<const chr::CharRecord>> font;
  for (const auto& [code, b] : others) font[code] = std::make_shared<chr::CharRecord>(chr::CharRecord{code, 0, b});
  ShapeRenderer renderer([&](std::uint8_t code) -> std::shared_ptr<const chr::CharRecord> {
    auto it = font.find(code);
    return it == font.end() ? nullptr : it->second;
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
      {"stack overflow",
       {5, 5, 5, 5, 5, 0x10, 0},
       {},
       "M0 0 L1 0",
       {"65: position stack overflow (more than 4 positions saved)"}},
      {"stack underflow", {6, 0x10, 0}, {}, "M0 0 L1 0", {"65: position stack underflow (nothing saved to return to)"}},
      {"undefined command", {0x10, 13, 0x10, 0}, {}, "M0 0 L1 0 L2 0", {"65: undefined command 13 (skipped)"}},
      {"missing subshape", {7, 99, 0x10, 0}, {}, "M0 0 L1 0", {"65: subshape 99 is not in the font (skipped)"}},
      {"command cut off", {0x10, 8, 5}, {}, "M0 0 L1 0", {"65: command 8 cut off at the end of the shape"}},
      {"unclosed list", {9, 1, 0, 1}, {}, "M0 0 L1 0", {"65: command 9 cut off at the end of the shape"}},
      {"divide by 0", {3, 0, 0x10, 0}, {}, "M0 0 L1 0", {"65: scale divided by 0 (ignored)"}},
      {"the same problem in each call of a subshape",
       {7, 66, 7, 66, 0},
       {{66, {13, 0x10, 0}}},
       "M0 0 L1 0 L2 0",
       {"65: undefined command 13 (skipped)"}},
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

// A character may interpret kMaxCommandBytes bytes of pen commands, subshapes counted each time they
// are drawn; what comes after is left out, once reported.
TEST(ShapeRenderer, WorkPerCharacterIsCapped) {
  const std::string capped = "65: more than " + std::to_string(kMaxCommandBytes) +
                             " bytes of pen commands, subshapes included (drawn up to there)";
  ASSERT_EQ(kMaxCommandBytes % 100, 0u);
  // Calls of a subshape of 98 vectors, 100 bytes a call with the call itself: the cap's worth is
  // drawn whole, one call more stops where the cap is.
  const Bytes leaf(98, 0x10);
  const std::size_t calls = kMaxCommandBytes / 100;
  Bytes callBytes;
  for (std::size_t i = 0; i < calls; ++i) callBytes.insert(callBytes.end(), {7, 66});
  Drawn whole = Draw(callBytes, {{66, leaf}});
  EXPECT_EQ(whole.end.x, 98.0 * calls);
  EXPECT_EQ(whole.problems, std::vector<std::string>{});
  callBytes.insert(callBytes.end(), {7, 66, 0x10, 0});
  Drawn over = Draw(callBytes, {{66, leaf}});
  EXPECT_EQ(over.end.x, 98.0 * calls);
  EXPECT_EQ(over.problems, std::vector<std::string>{capped});
  // A run of vectors is cut at the cap's very byte: 100 bytes are left for a run of 150.
  callBytes.resize(2 * (calls - 1));
  callBytes.insert(callBytes.end(), 150, 0x10);
  Drawn run = Draw(callBytes, {{66, leaf}});
  EXPECT_EQ(run.end.x, 98.0 * (calls - 1) + 100);
  EXPECT_EQ(run.problems, std::vector<std::string>{capped});

  // A displacement list is cut between its pairs: two calls of a list of 30000 pairs (60005 bytes
  // a call with the call itself) leave 39995 bytes for the second list, 3 of them for the call and
  // the command: 19996 pairs.
  Bytes list = {9};
  for (int i = 0; i < 30000; ++i) list.insert(list.end(), {1, 0});
  list.insert(list.end(), {0, 0});
  Drawn lists = Draw({7, 66, 7, 66, 0}, {{66, list}});
  EXPECT_EQ(lists.end.x, 30000 + 19996);
  EXPECT_EQ(lists.problems, std::vector<std::string>{capped});

  // Subshapes six calls wide and eight deep over 2990 vectors would be five billion strokes.
  std::map<std::uint8_t, Bytes> nested;
  for (std::uint8_t code = 66; code < 73; ++code) {
    nested[code] = Bytes{7, static_cast<std::uint8_t>(code + 1)};
    for (int i = 1; i < 6; ++i) nested[code].insert(nested[code].end(), {7, static_cast<std::uint8_t>(code + 1)});
  }
  nested[73] = Bytes(2990, 0x10);
  Drawn deep = Draw({7, 66, 7, 66, 7, 66, 7, 66, 7, 66, 7, 66, 0}, nested);
  EXPECT_LT(deep.end.x, static_cast<double>(kMaxCommandBytes));
  EXPECT_GT(deep.end.x, kMaxCommandBytes * 0.95);
  EXPECT_EQ(deep.problems, std::vector<std::string>{capped});
}

TEST(AppendNumber, ShortAndStable) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {1, "1"},
               {-2.5, "-2.5"},
               {1.0 / 3, "0.333"},
               {-0.0001, "0"},
               {1234.5678, "1234.568"},
               {1e40, "10000000000000000303786028427003666890752"}};  // a scale multiplied up: all its digits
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
  FontView font;
  EXPECT_TRUE(LoadFont(dos::ByteReader::FromBytes(bytes), font));
  return font;
}

TEST(FontView, SheetDrawsEveryDrawableRecordOnce) {
  FontView font =
      Font({{0, 0, {20, 7, 0, 0}}, {65, 400, {0x40, 0}}, {255, 0, {1, 2}}, {65, 100, {0x14, 0}}, {66, 0, {}}});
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
  EXPECT_NE(svg.find(">65 A <tspan"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">U+0041</tspan></text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("viewBox=\"0 0 "), std::string::npos);
  EXPECT_EQ(DrawSheet(font, problems), svg);  // the same font gives the same bytes
}

// With a code page every code is labelled with its character there: 252 is ü in 1252 and ³ in
// 850; a code that stands for no printable character (a control, the no-break space) has its
// number alone.
TEST(FontView, SheetLabelsNameTheCodePagesCharacters) {
  FontView font = Font({{0, 0, {20, 7, 0, 0}}, {0x81, 300, {0x14, 0}}, {0xA0, 300, {0x14, 0}}, {0xFC, 300, {0x14, 0}}});
  ProblemList problems;
  const std::string latin = DrawSheet(font, problems, chr::FindCodePage("1252"));
  EXPECT_NE(latin.find(">252 \u00fc <tspan"), std::string::npos) << latin;
  EXPECT_NE(latin.find(">U+00FC</tspan>"), std::string::npos) << latin;
  EXPECT_NE(latin.find(">129<"), std::string::npos) << "1252 has nothing at 129\n" << latin;
  EXPECT_NE(latin.find(">160<"), std::string::npos) << latin;
  const std::string dos = DrawSheet(font, problems, chr::FindCodePage("850"));
  EXPECT_NE(dos.find(">129 \u00fc <tspan"), std::string::npos) << dos;
  EXPECT_NE(dos.find(">252 \u00b3 <tspan"), std::string::npos) << dos;
  // Without one, ASCII alone, as before.
  EXPECT_NE(DrawSheet(font, problems).find(">252<"), std::string::npos);
}

TEST(FontView, TextIsSetAtThePenAndLinesFollowTheLineFeed) {
  FontView font =
      Font({{0, 0, {10, 3, 0, 0}}, {10, 0, {2, 8, 0, 0xF0, 0}}, {65, 500, {0x10, 0}}, {66, 250, {0x14, 0}}});
  ProblemList problems;
  const std::string svg = DrawText(font, "AB\nBA?", problems);
  EXPECT_NE(svg.find("<path d=\"M0 0l1 0\"/>\n<path d=\"M5 0l0 -1\"/>\n<path d=\"M0 16l0 -1\"/>\n"
                     "<path d=\"M2.5 16l1 0\"/>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(problems.messages(), std::vector<std::string>{"character 63 is not in the font (left out)"});
}

// The root element's viewBox width and height, and its width and height in pixels.
std::array<double, 4> PictureSize(const std::string& svg) {
  auto attribute = [&](const std::string& name) {
    const std::size_t root = svg.find("<svg ");
    const std::size_t at = svg.find(" " + name + "=\"", root) + name.size() + 3;
    EXPECT_LT(at, svg.find('>', root)) << name;
    return svg.substr(at, svg.find('"', at) - at);
  };
  std::istringstream box(attribute("viewBox"));
  double x, y, w, h;
  box >> x >> y >> w >> h;
  return {w, h, std::stod(attribute("width")), std::stod(attribute("height"))};
}

TEST(FontView, PicturesAreFourPixelsAUnitUpToAScreensWidth) {
  std::vector<chr::CharRecord> records = {{0, 0, {20, 7, 0, 0}}};
  for (std::uint8_t code = 65; code < 68; ++code) records.push_back({code, 1500, {0x40, 0}});
  const FontView few = Font(records);  // 3 cells of 35.1 units: 421.2 pixels
  for (std::uint8_t code = 68; code < 97; ++code) records.push_back({code, 1500, {0x40, 0}});
  const FontView many = Font(records);  // 16 cells wide, 2 rows
  ProblemList problems;
  struct Case {
    const char* what;
    std::string svg;
    bool shrunk;
  } cases[] = {
      {"small sheet", DrawSheet(few, problems), false},
      {"wide sheet", DrawSheet(many, problems), true},
      {"short text", DrawText(many, "ABC", problems), false},
      {"long line", DrawText(many, std::string(100, 'A'), problems), true},
  };
  for (const Case& c : cases) {
    const auto [w, h, pxW, pxH] = PictureSize(c.svg);
    if (c.shrunk) {
      EXPECT_GT(w * kPixelsPerUnit, kMaxPictureWidth) << c.what;
      EXPECT_EQ(pxW, kMaxPictureWidth) << c.what;
      EXPECT_NEAR(pxH, h * kMaxPictureWidth / w, 0.001) << c.what;  // the viewBox's shape
    } else {
      EXPECT_NEAR(pxW, w * kPixelsPerUnit, 0.001) << c.what;
      EXPECT_NEAR(pxH, h * kPixelsPerUnit, 0.001) << c.what;
    }
  }
  EXPECT_NEAR(PictureSize(cases[1].svg)[0], 16 * 35.1, 0.001);  // the drawing itself keeps its size
}

// Subshapes are read back from the font when called, through a cache of about a megabyte: a
// character calling more than that keeps drawing the records it is inside of while the cache is
// emptied under it.
TEST(FontView, SubshapesAreReadBackPastWhatTheCacheHolds) {
  // 50 to 59 each draw one unit east; 40 to 47 each call the next, then draw one unit north. Every
  // record is padded to 60000 bytes after its end of shape.
  // (The innermost, 47, is drawn 8 deep, as deep as subshapes go.)
  auto padded = [](Bytes bytes) {
    bytes.resize(60'000, 0);
    return bytes;
  };
  std::vector<chr::CharRecord> records = {{0, 0, {20, 7, 0, 0}}};
  Bytes calls;
  for (std::uint8_t code = 50; code < 60; ++code) {
    records.push_back({code, 100, padded({0x10, 0})});
    calls.insert(calls.end(), {7, code});
  }
  for (std::uint8_t code = 40; code < 47; ++code)
    records.push_back({code, 100, padded({7, static_cast<std::uint8_t>(code + 1), 0x14, 0})});
  records.push_back({47, 100, padded({0x14, 0})});
  calls.insert(calls.end(), {7, 40, 0});
  records.push_back({65, 800, calls});
  FontView font = Font(records);
  for (int pass = 0; pass < 2; ++pass) {  // the second time from what the first left in the cache
    ShapeRenderer renderer([&](std::uint8_t code) { return font.Find(code); });
    std::string path;
    std::vector<Problem> problems;
    EXPECT_EQ(renderer.Render(*font.Find(65), {0, 0}, path, problems), (Point{10, 8})) << pass;
    EXPECT_TRUE(problems.empty()) << problems[0].what;
  }
  EXPECT_EQ(font.Find(47)->shapeBytes.size(), 60'000u);
  EXPECT_EQ(font.drawableRecords, 19u);
}

TEST(FontView, CutOffFontKeepsWhatCouldBeRead) {
  std::vector<std::uint8_t> bytes;
  auto w = dos::ByteWriter::ToMemory(&bytes);
  chr::WriteSignature(w);
  chr::WriteCharRecord(w, {65, 100, {0x10, 0}});
  chr::WriteCharRecord(w, {66, 100, {0x10, 0x14, 0x18, 0}});
  w.Close();
  bytes.resize(bytes.size() - 2);
  FontView font;
  ASSERT_TRUE(LoadFont(dos::ByteReader::FromBytes(bytes), font));
  std::vector<chr::CharRecord> records;
  font.ForEachRecord([&](const chr::CharRecord& r) { records.push_back(r); });
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].shapeBytes, (Bytes{0x10, 0x14}));
  EXPECT_EQ(font.Find(66)->shapeBytes, (Bytes{0x10, 0x14}));
  EXPECT_EQ(font.damage, std::vector<std::string>{"the font ends inside character 66 (drawn as far as it goes)"});
}

}  // namespace
}  // namespace chrview
