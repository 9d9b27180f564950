// FNTIMPORT and FNTEXPORT on the open single-line fonts Debian ships: every LibreCAD font and every
// SVG font of Inkscape converted, drawn back with CHRVIEW and compared glyph by glyph with the
// source's own strokes, arcs and curves as this test reads them; an exported font read back; and
// Inkscape's Hershey Text setting a text in an exported font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include "fonttools/format/chr_format.h"
#include "fonttools/format/code_page.h"
#include "fonttools/format/rounding.h"
#include "tests/support/path_data_test_support.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using chrview::FromSegment;
using chrview::Point;
using chrview::Polyline;
using testing_support::ProgramResult;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::Run;
using testing_support::TempDir;
using testing_support::WriteText;

// Where scripts/fetch_font_sources.sh unpacks Debian's librecad-data and inkscape.
const fs::path kSources = fs::path(MORVIA_SOURCE_DIR) / "build" / "font-sources";
const fs::path kLibreCadFonts = kSources / "librecad";
const fs::path kInkscapeExtensions = kSources / "inkscape" / "extensions";

// Why the tests of the open fonts cannot run here, or nothing.
std::string WhyNotHere() {
#ifdef _WIN32
  return "under Wine these run natively only: tests/windows/font_pipeline.sh compares the Windows FNTIMPORT and "
         "FNTEXPORT with the native ones byte for byte";
#else
  if (!fs::is_directory(kLibreCadFonts) || !fs::is_directory(kInkscapeExtensions)) {
    return kSources.string() +
           " is missing: scripts/fetch_font_sources.sh fetches Debian's librecad-data and inkscape (scripts/test.sh "
           "runs it)";
  }
  return {};
#endif
}

#define SKIP_WITHOUT_SOURCES() \
  if (const std::string why = WhyNotHere(); !why.empty()) GTEST_SKIP() << why

ProgramResult Tool(const std::string& program, const TempDir& dir, std::vector<std::string> args) {
  return Run({.program = program, .args = std::move(args), .workDir = dir.path()});
}

// A piece of a source glyph in grid units, y upward: a line from a to b, or an arc from a around
// `centre` through `sweep` radians (counter-clockwise when positive).
struct Piece {
  Point a, b;
  bool arc = false;
  Point centre;
  double radius = 0, sweep = 0;

  bool OnArc(Point p) const {
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    double turn = (std::atan2(p.y - centre.y, p.x - centre.x) - start) * (sweep < 0 ? -1 : 1);
    turn = std::fmod(turn, 2 * std::numbers::pi);
    if (turn < 0) turn += 2 * std::numbers::pi;
    return turn <= std::abs(sweep);
  }
  double Distance(Point p) const {
    if (!arc) return FromSegment(p, a, b);
    if (OnArc(p)) return std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius);
    return std::min(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y));
  }
  std::vector<Point> Samples() const {
    if (!arc) return {a, {(a.x + b.x) / 2, (a.y + b.y) / 2}, b};
    std::vector<Point> points;
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    for (int i = 0; i <= 16; ++i) {
      const double angle = start + sweep * i / 16;
      points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return points;
  }
  // Whether rounding each end to the grid may leave nothing of it.
  bool Tiny() const { return arc ? radius * std::abs(sweep) < 1 : std::hypot(b.x - a.x, b.y - a.y) < 1; }
  double Right() const {
    double right = std::max(a.x, b.x);
    if (arc && OnArc({centre.x + radius, centre.y})) right = centre.x + radius;
    return right;
  }
};

Piece Line(Point a, Point b) {
  Piece piece;
  piece.a = a;
  piece.b = b;
  return piece;
}

// An arc from a to b of bulge tan(sweep / 4): its centre lies off the chord's middle by half the
// chord over tan(sweep / 2), to the left for a counter-clockwise arc.
Piece Arc(Point a, Point b, double bulge) {
  const double sweep = 4 * std::atan(bulge);
  const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
  const double off = (chord / 2) / std::tan(sweep / 2);
  Piece piece = Line(a, b);
  piece.arc = true;
  piece.centre = {(a.x + b.x) / 2 - off * dy / chord, (a.y + b.y) / 2 + off * dx / chord};
  piece.radius = std::hypot(a.x - piece.centre.x, a.y - piece.centre.y);
  piece.sweep = sweep;
  return piece;
}

struct SourceGlyph {
  std::vector<Piece> pieces;  // grid units
  double advance = 0;         // grid units, before rounding
};

// Checks the drawn polylines of one glyph against its pieces: every point drawn lies within one
// grid unit of a piece, and every piece (but those rounding may leave out) within one of a line
// drawn. Returns what is wrong.
std::string Compare(const std::vector<Polyline>& drawnDown, const std::vector<Piece>& pieces) {
  std::vector<std::pair<Point, Point>> lines;
  for (const Polyline& polyline : drawnDown) {
    for (std::size_t i = 0; i < polyline.size(); ++i) {
      const Point p{polyline[i].x, -polyline[i].y};
      double nearest = 1e9;
      for (const Piece& piece : pieces) nearest = std::min(nearest, piece.Distance(p));
      if (nearest > 1) return "a point drawn at " + std::to_string(p.x) + "," + std::to_string(p.y) + " is off";
      if (i > 0) lines.push_back({{polyline[i - 1].x, -polyline[i - 1].y}, p});
    }
  }
  for (const Piece& piece : pieces) {
    if (piece.Tiny()) continue;
    for (Point p : piece.Samples()) {
      double nearest = 1e9;
      for (const auto& [a, b] : lines) nearest = std::min(nearest, FromSegment(p, a, b));
      if (nearest > 1) return "the source at " + std::to_string(p.x) + "," + std::to_string(p.y) + " is not drawn";
    }
  }
  return {};
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A LibreCAD font as this test reads it: glyph headers "[XXXX]" (also "[#XXXX]", "[[XXXX]"),
// references "CXXXX", strokes "x,y;x,y,Ab" (also "x,yAb"), its letter and word spacing.
struct LffSource {
  double letterSpacing = 3, wordSpacing = 6.75;
  std::map<char32_t, std::vector<std::string>> bodies;  // the first glyph of each code point

  explicit LffSource(const fs::path& file) {
    std::vector<std::string>* body = nullptr;
    for (const std::string& line : Lines(file)) {
      if (line.empty()) {
        body = nullptr;
      } else if (line[0] == '#') {
        std::smatch m;
        static const std::regex spacing(R"(#\s*(LetterSpacing|WordSpacing):\s*([-0-9.eE]+))");
        if (std::regex_match(line, m, spacing))
          (m[1] == "LetterSpacing" ? letterSpacing : wordSpacing) = std::stod(m[2]);
      } else if (line[0] == '[') {
        const std::size_t digits = line.find_first_not_of("[#");
        const char32_t code = static_cast<char32_t>(std::stoul(line.substr(digits), nullptr, 16));
        body = bodies.contains(code) ? nullptr : &bodies[code];
      } else if (body) {
        body->push_back(line);
      }
    }
  }

  // The pieces of a glyph at `scale`, its references' first; false when a line cannot be read.
  bool Pieces(char32_t code, double scale, std::vector<Piece>& pieces, int depth = 0) const {
    if (depth > 8 || !bodies.contains(code)) return false;
    for (const std::string& line : bodies.at(code)) {
      if (line[0] == 'C') {
        if (!Pieces(static_cast<char32_t>(std::stoul(line.substr(1), nullptr, 16)), scale, pieces, depth + 1)) {
          return false;
        }
        continue;
      }
      std::istringstream vertices(line);
      Point last{};
      bool first = true;
      for (std::string vertex; std::getline(vertices, vertex, ';');) {
        const std::size_t bulgeAt = vertex.find('A');
        const double bulge = bulgeAt == std::string::npos ? 0 : std::stod(vertex.substr(bulgeAt + 1));
        const std::size_t comma = vertex.find(',');
        if (comma == std::string::npos) return false;
        const Point p{std::stod(vertex.substr(0, comma)) * scale, std::stod(vertex.substr(comma + 1)) * scale};
        if (!first) pieces.push_back(bulge != 0 ? Arc(last, p, bulge) : Line(last, p));
        last = p;
        first = false;
      }
    }
    return true;
  }
};

// An SVG font as this test reads it: the <glyph> elements' unicode, horiz-adv-x and d, whose
// commands in the fonts Debian ships are M, L, C and Z, absolute.
struct SvgSource {
  double defaultAdvance = 0;
  struct Glyph {
    double advance;
    std::string d;
  };
  std::map<char32_t, Glyph> glyphs;

  static std::string Attribute(const std::string& element, const std::string& name) {
    for (std::size_t at = 0; (at = element.find(name + "=\"", at)) != std::string::npos; ++at) {
      if (at == 0 || !std::isspace(static_cast<unsigned char>(element[at - 1]))) continue;
      const std::size_t start = at + name.size() + 2;
      return element.substr(start, element.find('"', start) - start);
    }
    return {};
  }
  static std::u32string Characters(std::string text) {
    static const std::regex reference("&#x([0-9A-Fa-f]+);");
    std::smatch m;
    while (std::regex_search(text, m, reference)) {
      text.replace(m.position(), m.length(), chr::Utf8(static_cast<char32_t>(std::stoul(m[1], nullptr, 16))));
    }
    for (auto [entity, c] :
         {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&amp;", "&"}}) {
      for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::strlen(entity), c);
    }
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
      const auto b = static_cast<unsigned char>(text[i]);
      const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
      for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      out.push_back(c);
      i += length;
    }
    return out;
  }

  explicit SvgSource(const fs::path& file) {
    const std::string text = ReadText(file);
    const std::size_t font = text.find("<font ");
    defaultAdvance = std::stod(Attribute(text.substr(font, text.find('>', font) - font), "horiz-adv-x"));
    for (std::size_t at = font; (at = text.find("<glyph", at)) != std::string::npos; ++at) {
      const std::string element = text.substr(at, text.find("/>", at) - at);
      const std::u32string unicode = Characters(Attribute(element, "unicode"));
      if (unicode.size() != 1 || glyphs.contains(unicode[0])) continue;
      const std::string advance = Attribute(element, "horiz-adv-x");
      glyphs[unicode[0]] = {advance.empty() ? defaultAdvance : std::stod(advance), Attribute(element, "d")};
    }
  }

  // The pieces of path data at `scale`, each cubic curve as 16 lines (a few hundredths of a unit
  // from the curve at the fonts' sizes); false for another command.
  static bool Pieces(const std::string& d, double scale, std::vector<Piece>& pieces) {
    std::string spaced;
    for (char c : d) {
      if (c == 'M' || c == 'L' || c == 'C' || c == 'Z') {
        spaced += ' ';
        spaced += c;
        spaced += ' ';
      } else {
        spaced += c;
      }
    }
    std::istringstream path(spaced);
    Point at{}, start{};
    for (std::string command; path >> command;) {
      auto point = [&] {
        double x, y;
        path >> x >> y;
        return Point{x * scale, y * scale};
      };
      if (command == "M") {
        at = start = point();
      } else if (command == "L") {
        const Point to = point();
        pieces.push_back(Line(at, to));
        at = to;
      } else if (command == "C") {
        const Point c1 = point(), c2 = point(), to = point();
        Point from = at;
        for (int i = 1; i <= 16; ++i) {
          const double t = i / 16.0, u = 1 - t;
          const Point p{u * u * u * at.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * to.x,
                        u * u * u * at.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * to.y};
          pieces.push_back(Line(from, p));
          from = p;
        }
        at = to;
      } else if (command == "Z") {
        pieces.push_back(Line(at, start));
        at = start;
      } else {
        return false;
      }
    }
    return true;
  }
};

// The advances of a font's records, by code.
std::map<int, int> Advances(const fs::path& chr) {
  std::map<int, int> advances;
  auto font = dos::ByteReader::FromBytes(ReadBytes(chr));
  EXPECT_TRUE(chr::CheckSignature(font));
  chr::CharRecord record;
  while (chr::ReadCharRecord(font, record).status == chr::ReadStatus::kRecord) {
    advances.emplace(record.charCode, record.advance);
  }
  return advances;
}

std::vector<fs::path> Fonts(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Converts `file` with FNTIMPORT at the default scale and code page 1252, as the font has it (no
// letter composed), draws it with CHRVIEW and compares every code with `source(c, glyph)`, which
// gives the source's glyph of character c (false when the font has none). Returns how many codes
// were compared.
template <typename Source>
int CheckFont(const TempDir& dir, const fs::path& file, Source source) {
  const std::string name = file.stem().string();
  ProgramResult r = Tool("FNTIMPORT", dir, {file.string(), name, "--no-compose"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  if (r.exitCode != 0) return 0;
  ProgramResult view = Tool("CHRVIEW", dir, {name + ".chr", "-o", name + ".svg"});
  EXPECT_EQ(view.exitCode, 0) << view.err;
  std::string others;
  const std::map<int, std::vector<Polyline>> drawn = chrview::CellPolylines(ReadText(dir / (name + ".svg")), &others);
  EXPECT_EQ(others, "");
  const std::map<int, int> advances = Advances(dir / (name + ".chr"));

  const chr::CodePage& page = *chr::FindCodePage("1252");
  int compared = 0;
  for (int code = 32; code <= 254; ++code) {
    const char32_t c = page.chars[static_cast<std::size_t>(code)];
    if (c == 0 || code == 10) continue;
    SourceGlyph glyph;
    const bool has = source(c, glyph);
    SCOPED_TRACE("code " + std::to_string(code) + ", " + chr::CodePointName(c));
    if (!has) {
      EXPECT_EQ(advances.count(code), 0u);
      continue;
    }
    if (!advances.contains(code)) {
      // Left out: too large for a record, and said so.
      EXPECT_NE(r.err.find("glyph " + chr::CodePointName(c) + " "), std::string::npos) << r.err;
      continue;
    }
    EXPECT_EQ(advances.at(code), chr::RoundHalfEven(glyph.advance) * 100);
    const auto cell = drawn.find(code);
    EXPECT_EQ(Compare(cell == drawn.end() ? std::vector<Polyline>{} : cell->second, glyph.pieces), "");
    ++compared;
  }
  return compared;
}

TEST(OpenFontsProgram, EveryLibreCadFontDrawsAsItsSource) {
  SKIP_WITHOUT_SOURCES();
  const std::vector<fs::path> files = Fonts(kLibreCadFonts, ".lff");
  EXPECT_EQ(files.size(), 46u);
  TempDir dir;
  int compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const LffSource source(file);
    compared += CheckFont(dir, file, [&](char32_t c, SourceGlyph& glyph) {
      if (c == ' ') {
        glyph.advance = source.wordSpacing * 10;
        return true;
      }
      if (!source.bodies.contains(c)) return false;
      EXPECT_TRUE(source.Pieces(c, 10, glyph.pieces));
      double right = 0;
      for (std::size_t i = 0; i < glyph.pieces.size(); ++i) {
        right = i == 0 ? glyph.pieces[i].Right() : std::max(right, glyph.pieces[i].Right());
      }
      glyph.advance = right + source.letterSpacing * 10;
      return true;
    });
  }
  EXPECT_GT(compared, 5000);
}

TEST(OpenFontsProgram, EveryInkscapeSvgFontDrawsAsItsSource) {
  SKIP_WITHOUT_SOURCES();
  const std::vector<fs::path> files = Fonts(kInkscapeExtensions / "svg_fonts", ".svg");
  EXPECT_EQ(files.size(), 18u);
  TempDir dir;
  int compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const SvgSource source(file);
    compared += CheckFont(dir, file, [&](char32_t c, SourceGlyph& glyph) {
      const auto it = source.glyphs.find(c);
      if (it == source.glyphs.end()) {
        if (c != ' ') return false;
        glyph.advance = source.defaultAdvance * 0.12;
        return true;
      }
      EXPECT_TRUE(SvgSource::Pieces(it->second.d, 0.12, glyph.pieces)) << it->second.d;
      glyph.advance = it->second.advance * 0.12;
      return true;
    });
  }
  EXPECT_GT(compared, 18 * 180);
}

// A font exported and imported again at its own size draws the same, code for code.
TEST(OpenFontsProgram, AnExportedFontReadsBackAsTheSameDrawing) {
  SKIP_WITHOUT_SOURCES();
  TempDir dir;
  for (const fs::path& file : {kLibreCadFonts / "standard.lff", kInkscapeExtensions / "svg_fonts" / "EMSTech.svg",
                               kLibreCadFonts / "OpenGostTypeA-Regular.lff"}) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_EQ(Tool("FNTIMPORT", dir, {file.string(), "FIRST"}).exitCode, 0);
    ProgramResult r = Tool("FNTEXPORT", dir, {"FIRST.chr", "font.svg"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = Tool("FNTIMPORT", dir, {"font.svg", "AGAIN", "--scale", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"FIRST", "AGAIN"}) {
      ASSERT_EQ(Tool("CHRVIEW", dir, {std::string(name) + ".chr", "-o", std::string(name) + ".svg"}).exitCode, 0);
    }
    const auto first = chrview::CellPaths(ReadText(dir / "FIRST.svg"));
    EXPECT_GT(first.size(), 150u);
    EXPECT_EQ(chrview::CellPaths(ReadText(dir / "AGAIN.svg")), first);
    EXPECT_EQ(Advances(dir / "AGAIN.chr"), Advances(dir / "FIRST.chr"));
  }
}

// Inkscape's Hershey Text sets a German text in a LibreCAD font that FNTIMPORT and FNTEXPORT made:
// one path per character that draws, each the exported glyph, each at the advances before it.
TEST(OpenFontsProgram, HersheyTextSetsATextInAnExportedFontGlyphForGlyph) {
  SKIP_WITHOUT_SOURCES();
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3 to run Inkscape's Hershey Text";
  TempDir dir;
  ASSERT_EQ(Tool("FNTIMPORT", dir, {(kLibreCadFonts / "standard.lff").string(), "STANDARD"}).exitCode, 0);
  ASSERT_EQ(Tool("FNTEXPORT", dir, {"STANDARD.chr"}).exitCode, 0);
  const std::string text = "Zürich Äpfel Öl Übel ß";
  WriteText(dir / "page.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"50mm\" viewBox=\"0 0 200 50\">"
            "<text x=\"10\" y=\"30\" style=\"font-size:16px\">" +
                text + "</text></svg>\n");
  ProgramResult r =
      testing_support::Run({.program = "/usr/bin/python3",
                            .args = {"hershey.py", "--fontface=other", "--otherfont=" + (dir / "STANDARD.svg").string(),
                                     (dir / "page.svg").string()},
                            .workDir = kInkscapeExtensions});
  if (r.exitCode != 0 && r.err.find("ModuleNotFoundError") != std::string::npos) {
    GTEST_SKIP() << "Hershey Text needs python3-lxml, python3-cssselect and python3-numpy (scripts/test.sh "
                    "installs them): "
                 << r.err;
  }
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // The exported glyphs, by character.
  const std::string font = ReadText(dir / "STANDARD.svg");
  std::map<char32_t, std::pair<double, std::string>> glyphs;
  for (std::size_t at = 0; (at = font.find("<glyph ", at)) != std::string::npos; ++at) {
    const std::string element = font.substr(at, font.find("/>", at) - at);
    const std::u32string c = SvgSource::Characters(SvgSource::Attribute(element, "unicode"));
    glyphs[c[0]] = {std::stod(SvgSource::Attribute(element, "horiz-adv-x")), SvgSource::Attribute(element, "d")};
  }
  const double scale = 16.0 / std::stod(SvgSource::Attribute(font, "units-per-em"));

  // What Hershey Text drew: a path for each glyph with strokes, placed by its transform.
  std::vector<std::pair<double, std::string>> placed;
  static const std::regex path(
      R"re(<path d="([^"]*)"[^>]*transform="(?:scale\([^)]*\)|matrix\([^ ]+ [^ ]+ [^ ]+ [^ ]+ ([-0-9.e]+) [^)]*\))")re");
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), path), end; it != end; ++it) {
    placed.emplace_back((*it)[2].matched ? std::stod((*it)[2]) : 0.0, (*it)[1]);
  }
  std::size_t next = 0;
  double x = 0;
  for (char32_t c : SvgSource::Characters(text)) {
    SCOPED_TRACE(chr::CodePointName(c));
    ASSERT_TRUE(glyphs.contains(c));
    if (!glyphs[c].second.empty()) {
      ASSERT_LT(next, placed.size()) << r.out;
      EXPECT_EQ(placed[next].second, glyphs[c].second);
      EXPECT_NEAR(placed[next].first, x, 0.01);
      ++next;
    }
    x += glyphs[c].first * scale;
  }
  EXPECT_EQ(next, placed.size());
}

}  // namespace

namespace {

// Letters a font lacks are composed from its own letters and marks, and placeholders (romanc's
// umlauts drawn as its full stop) give way to composed ones: German text is set by every font that
// has its base letters, LibreCAD's and Hershey's (whose glyphs are ASCII: --codepage places them).
TEST(OpenFontsProgram, GermanTextIsSetByEveryFontWithItsLetters) {
  SKIP_WITHOUT_SOURCES();
  TempDir dir;
  const std::string german = "Zürich Äpfel Öl Übel";
  // Whether the font, imported with `args`, sets the text with no character left out.
  const auto sets = [&](const fs::path& file, std::vector<std::string> args) {
    args.insert(args.begin(), {file.string(), "F"});
    if (Tool("FNTIMPORT", dir, args).exitCode != 0) return false;
    ProgramResult view = Tool("CHRVIEW", dir, {"F.chr", "--text", german, "-o", "F.svg"});
    return view.exitCode == 0 && view.err.find("not in the font") == std::string::npos;
  };
  int librecad = 0, before = 0, hershey = 0, hersheyFonts = 0;
  const std::vector<fs::path> lff = Fonts(kLibreCadFonts, ".lff");
  for (const fs::path& file : lff) {
    librecad += sets(file, {});
    before += sets(file, {"--no-compose"});
  }
  const fs::path hersheyFolder = "/usr/share/hershey-fonts";
  if (fs::exists(hersheyFolder)) {
    for (const fs::path& file : Fonts(hersheyFolder, ".jhf")) {
      ++hersheyFonts;
      hershey += sets(file, {"--codepage", "1252"});
    }
  }
  // The Greek fonts lack a Z, two symbol fonts letters; the Japanese Hershey font an ü.
  EXPECT_EQ(lff.size(), 46u);
  EXPECT_EQ(before, 16);
  EXPECT_EQ(librecad, 41);
  if (hersheyFonts > 0) EXPECT_EQ(hershey, hersheyFonts - 2);

  // romanc's Ä: A, and two of its dots above it (its ¨ is a full stop too), said in the summary.
  ProgramResult r = Tool("FNTIMPORT", dir, {(kLibreCadFonts / "romanc.lff").string(), "ROMANC"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("FNTIMPORT: composed from their letter and a mark: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(", Ä 196, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ß 223"), std::string::npos) << "ß lacks, never composed\n" << r.out;
  EXPECT_NE(r.err.find("letters are drawn as . (U+002E) in the font, a placeholder; composed from their letter "
                       "and mark instead: À Ä "),
            std::string::npos)
      << r.err;
  ASSERT_EQ(Tool("CHRVIEW", dir, {"ROMANC.chr", "-o", "ROMANC.svg"}).exitCode, 0);
  const auto cells = chrview::CellPolylines(ReadText(dir / "ROMANC.svg"));
  const auto& a = cells.at('A');
  const auto& ae = cells.at(0xC4);
  ASSERT_EQ(ae.size(), a.size() + 2);
  const double dx = ae[0][0].x - a[0][0].x, dy = ae[0][0].y - a[0][0].y;
  double top = 1e9;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(ae[i].size(), a[i].size());
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      EXPECT_NEAR(ae[i][j].x - dx, a[i][j].x, 1e-6);
      EXPECT_NEAR(ae[i][j].y - dy, a[i][j].y, 1e-6);
      top = std::min(top, ae[i][j].y);
    }
  }
  // The dots: above A (y grows downwards), one left and one right of its middle.
  double left = 1e9, right = -1e9;
  for (const auto& p : a)
    for (const auto& q : p) left = std::min(left, q.x + dx), right = std::max(right, q.x + dx);
  const double middle = (left + right) / 2;
  for (std::size_t i = a.size(); i < ae.size(); ++i) {
    for (const auto& p : ae[i]) EXPECT_LT(p.y, top);
    EXPECT_EQ(ae[i][0].x < middle, i == a.size());
  }
}

}  // namespace
