/*
 * Loads a font in one or more passes over its text and then turns single glyphs into outlines. The
 * first pass checks every line, marks each code point it meets and stores the wanted glyphs;
 * further passes reopen the file to fetch glyphs that stored ones refer to, so the opener must
 * start from the beginning each time. All passes fill the same LffFont. Drawing works from that
 * font alone, following references recursively, and can only be asked for a glyph that was stored.
 */
#include "fonttools/fntimport/lff_reader.h"

#include <algorithm>
#include <set>

#include "fonttools/fntimport/source_number.h"
#include "fonttools/format/code_page.h"

namespace fntimport {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
// How many faults passed over are named; the rest are counted.
constexpr int kPassedOverNamed = 10;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One to six hexadecimal digits, up to U+10FFFF.
bool ParseCodePoint(std::string_view text, char32_t& code) {
  // Six digits make at most 0xFFFFFF, so the sum below cannot overflow 32 bits before the range
  // check.
  if (text.empty() || text.size() > 6) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (!IsHexDigit(c)) return false;
    // Setting bit 0x20 turns a capital into its small letter: "B" becomes "b", and 'b' - 'a' + 10
    // = 11.
    value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  if (value > kLastCodePoint) return false;
  code = value;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// A number into `value` when `Keep`, else only checked.
template <bool Keep>
inline bool Number(const char*& p, const char* end, double& value) {
  if constexpr (Keep) {
    return ParseSourceNumber(p, end, value);
  } else {
    return SkipSourceNumber(p, end);
  }
}

// "x,y;x,y,Ab;..." into `stroke` (when `Keep`; else only checked). Returns an empty string, or what
// is wrong.
template <bool Keep>
std::string ParseStroke(std::string_view text, std::vector<LffVertex>* stroke) {
  const char* p = text.data();
  const char* end = p + text.size();
  // For "0,0;1,0,A1" the first round stores (0, 0) with bulge 0 and steps over the ";", the second
  // stores (1, 0) with bulge 1, a half circle since tan(180 / 4) = 1, and ends the line.
  for (int vertex = 1;; ++vertex) {
    LffVertex v;
    const char* start = p;
    // The && order matters: the comma is tested before ++p steps over it, and p goes in by
    // reference so that it moves on past each number.
    bool ok = Number<Keep>(p, end, v.x) && p < end && *p == ',' && Number<Keep>(++p, end, v.y);
    if (ok && p < end && (*p == ',' || *p == 'A')) {
      if (*p == ',') ++p;
      ok = p < end && *p == 'A' && Number<Keep>(++p, end, v.bulge);
    }
    if (!ok || (p < end && *p != ';')) {
      const char* stop = start;
      while (stop < end && *stop != ';') ++stop;
      return "vertex " + std::to_string(vertex) + ", \"" + std::string(start, std::min<std::size_t>(stop - start, 40)) +
             "\", is not x,y or x,y,Ab";
    }
    if constexpr (Keep) stroke->push_back(v);
    if (p == end) return {};
    ++p;                      // the ";"
    if (p == end) return {};  // a ";" closing the line
  }
}

// The value of a "# Key: value" line, or false when the line is no such line for `key`.
bool HeaderValue(std::string_view line, std::string_view key, std::string_view& value) {
  line.remove_prefix(1);
  line = TrimBlanks(line);
  if (!line.starts_with(key)) return false;
  line.remove_prefix(key.size());
  line = TrimBlanks(line);
  // Refuses a longer key that merely begins with this one: "Names: x" leaves "s: x".
  if (line.empty() || line[0] != ':') return false;
  value = TrimBlanks(line.substr(1));
  return true;
}

// One run over the file, with its state carried from line to line. A non-null seen_ makes it the
// first pass, which alone reads the header, counts glyphs and lists faults. glyph_ is set only
// while a glyph is being stored; inGlyph_ without glyph_ means its lines are checked and dropped.
class LffPass {
 public:
  LffPass(LffFont& font, const std::function<bool(char32_t)>& keep, std::vector<bool>* seen)
      : font_(font), keep_(keep), seen_(seen) {}

  void Run(dos::TextReader& input) {
    std::string_view line;
    while (input.ReadLineView(line, kLongestLine + 1)) {
      ++lineNumber_;
      if (line.size() > kLongestLine) Fail("a line of more than " + std::to_string(kLongestLine) + " characters");
      Line(line);
    }
    if (seen_ && passedOver_ > kPassedOverNamed) {
      font_.passedOver.push_back("and " + std::to_string(passedOver_ - kPassedOverNamed) + " more lines passed over");
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw SourceError(lineNumber_, inGlyph_ ? chr::CodePointName(code_) : std::string(), what);
  }
  // A fault where it does no harm (in a glyph that is not kept, in strokes that belong to no glyph)
  // is passed over and said, as LibreCAD passes over such lines in the fonts it ships.
  void Fault(const std::string& what, bool harmless, const char* passed = "the glyph is not converted") {
    // A fault passed over on the first pass still throws on a later one if a reference causes that
    // glyph to be stored.
    if (!harmless) Fail(what);
    // Without the seen_ test later passes would list the same faults again. Counting goes on past
    // the named ones for the closing total.
    if (!seen_ || passedOver_++ >= kPassedOverNamed) return;
    std::string where = "line " + std::to_string(lineNumber_);
    if (inGlyph_) where += ", glyph " + chr::CodePointName(code_);
    font_.passedOver.push_back(where + ": " + what + " (passed over: " + passed + ")");
  }

  void Line(std::string_view raw) {
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line[0] == '[') strayRun_ = false;
    if (line.empty()) {
      inGlyph_ = false;
      glyph_ = nullptr;
      return;
    }
    if (line[0] == '#') {
      if (!anyGlyph_ && seen_) Header(line);
      return;
    }
    if (line[0] == '[') return Start(line);
    if (!inGlyph_) {
      // Said once for a run of such lines.
      if (!strayRun_) Fault("strokes outside a glyph (a glyph starts with a line [XXXX])", true, "they belong to none");
      strayRun_ = true;
      return;
    }
    if (line[0] == 'C') {
      char32_t target;
      if (!ParseCodePoint(line.substr(1), target)) {
        Fault("\"" + std::string(line.substr(0, 12)) + "\" is no reference to a glyph (CXXXX, in hexadecimal)",
              glyph_ == nullptr);
      } else if (glyph_) {
        glyph_->references.push_back(target);
      }
      return;
    }
    // A glyph's vertices are kept up to kMostPoints: beyond that it is only checked, and left out.
    const bool keep = glyph_ && !glyph_->tooLong;
    // The pointer holds only until strokes grows or is cleared, so it is used within this call.
    std::vector<LffVertex>* stroke = keep ? &glyph_->strokes.emplace_back() : nullptr;
    const std::string wrong = keep ? ParseStroke<true>(line, stroke) : ParseStroke<false>(line, nullptr);
    if (!wrong.empty()) Fault(wrong, glyph_ == nullptr);
    if (keep && (glyph_->vertices += stroke->size()) > kMostPoints) {
      // The glyph stays in the font without strokes, so that drawing it, or one composed of it,
      // reports the excess.
      glyph_->tooLong = true;
      glyph_->strokes.clear();
      glyph_->strokes.shrink_to_fit();
    }
  }

  void Header(std::string_view line) {
    std::string_view value;
    if (HeaderValue(line, "Name", value)) font_.name = value;
    const std::pair<const char*, double*> numbers[] = {{"LetterSpacing", &font_.letterSpacing},
                                                       {"WordSpacing", &font_.wordSpacing}};
    for (auto [key, target] : numbers) {
      if (!HeaderValue(line, key, value)) continue;
      const char* p = value.data();
      // The number must reach the end of the value: "3 mm" is refused.
      if (!ParseSourceNumber(p, value.data() + value.size(), *target) || p != value.data() + value.size()) {
        Fail(std::string(key) + " \"" + std::string(value.substr(0, 20)) + "\" is not a number");
      }
    }
  }

  void Start(std::string_view line) {
    std::size_t at = 1;
    while (at < line.size() && (line[at] == '#' || line[at] == '[')) ++at;
    // For "[#0041] A" at is 2 and close is 6, which leaves "0041".
    const std::size_t close = line.find(']', at);
    // Cleared first, so that a failure below does not name the previous glyph.
    inGlyph_ = false;
    glyph_ = nullptr;
    if (close == std::string_view::npos || !ParseCodePoint(line.substr(at, close - at), code_)) {
      Fail("\"" + std::string(line.substr(0, 12)) + "\" starts no glyph: [XXXX], the code point in hexadecimal");
    }
    inGlyph_ = true;
    anyGlyph_ = true;
    if (seen_) {
      // inGlyph_ is already set, so the duplicate's lines do not count as strays, and with glyph_
      // null their faults are harmless.
      if ((*seen_)[code_]) return;  // a second glyph for the code point: checked, not kept
      (*seen_)[code_] = true;
      ++font_.glyphCount;
    }
    // Later passes have no seen_, so there the contains test is what lets the first glyph of a
    // code point win.
    if (keep_(code_) && !font_.glyphs.contains(code_)) {
      glyph_ = &font_.glyphs[code_];
      glyph_->line = lineNumber_;
    }
  }

  LffFont& font_;
  const std::function<bool(char32_t)>& keep_;
  std::vector<bool>* seen_;  // on the first pass: the code points met
  int lineNumber_ = 0;
  bool anyGlyph_ = false;
  bool strayRun_ = false;  // the lines since the last glyph ended are strokes that belong to none
  int passedOver_ = 0;
  bool inGlyph_ = false;
  char32_t code_ = 0;
  LffGlyph* glyph_ = nullptr;  // the glyph being kept, if it is
};

// `drawing` is the path from the requested glyph down to this one. Errors name its first entry,
// the glyph that was asked for, not the one where the trouble lies.
void Draw(const LffFont& font, char32_t code, StrokeBuilder& strokes, std::vector<char32_t>& drawing) {
  const LffGlyph& glyph = font.glyphs.at(code);
  if (glyph.tooLong) {
    throw GlyphLeftOut(font.glyphs.at(drawing.empty() ? code : drawing[0]).line,
                       chr::CodePointName(drawing.empty() ? code : drawing[0]),
                       "more than " + std::to_string(kMostPoints) + " points to draw");
  }
  drawing.push_back(code);
  auto leftOut = [&](const std::string& what) {
    throw GlyphLeftOut(font.glyphs.at(drawing[0]).line, chr::CodePointName(drawing[0]), what);
  };
  for (char32_t target : glyph.references) {
    // Only the current path is searched, so a glyph may be used twice side by side; A to B and
    // back to A is refused.
    if (std::find(drawing.begin(), drawing.end(), target) != drawing.end()) {
      leftOut("it is composed of glyph " + chr::CodePointName(target) + ", which is composed of it");
    }
    // The path includes the requested glyph, so eight references in a row pass and a ninth is
    // refused. This comes before the lookup below because ReadLff fetches no deeper, and a glyph
    // it did not fetch would be reported as lacking.
    if (drawing.size() > kMostReferenceDepth) {
      leftOut("it is composed of glyphs composed of others more than " + std::to_string(kMostReferenceDepth) + " deep");
    }
    if (!font.glyphs.contains(target)) {
      leftOut("it is composed of glyph " + chr::CodePointName(target) + ", which the font lacks");
    }
    Draw(font, target, strokes, drawing);
  }
  drawing.pop_back();
  for (const std::vector<LffVertex>& stroke : glyph.strokes) {
    if (stroke.empty()) continue;
    // The first vertex ends no segment, so its bulge is not used.
    strokes.MoveTo(stroke[0].x, stroke[0].y);
    for (std::size_t i = 1; i < stroke.size(); ++i) strokes.ArcTo(stroke[i].x, stroke[i].y, stroke[i].bulge);
  }
}

}  // namespace

LffFont ReadLff(const std::function<dos::TextReader()>& open, const std::function<bool(char32_t)>& wanted) {
  LffFont font;
  std::vector<bool> seen(kLastCodePoint + 1);
  {
    dos::TextReader input = open();
    LffPass(font, wanted, &seen).Run(input);
  }
  if (font.glyphCount == 0) throw SourceError(1, "", "not a LibreCAD font: no glyph in it");
  // The glyphs that kept ones are composed of, pass by pass (a composed glyph seldom refers to one
  // that refers on).
  std::set<char32_t> sought;
  for (std::size_t depth = 0; depth < kMostReferenceDepth; ++depth) {
    std::set<char32_t> missing;
    for (const auto& [code, glyph] : font.glyphs) {
      for (char32_t target : glyph.references) {
        // If only U+00C4 is wanted and it refers to U+0041, the first pass stores the former and
        // this finds the latter for the next pass. A target the file lacks is not sought; Draw
        // reports it. Targets are collected first because a pass inserts into the map being walked
        // here.
        if (seen[target] && !font.glyphs.contains(target) && !sought.contains(target)) missing.insert(target);
      }
    }
    if (missing.empty()) break;
    sought.insert(missing.begin(), missing.end());
    dos::TextReader input = open();
    // LffPass keeps a reference to the std::function made from this lambda, a temporary that lives
    // until the end of the statement, so Run has to be called within it.
    LffPass(
        font, [&](char32_t code) { return missing.contains(code); }, nullptr)
        .Run(input);
  }
  return font;
}

void LffOutline(const LffFont& font, char32_t code, double tolerance, Glyph& out) {
  const LffGlyph& glyph = font.glyphs.at(code);
  out.name = chr::CodePointName(code);
  out.line = glyph.line;
  out.points.clear();
  StrokeBuilder strokes(out.points, tolerance);
  std::vector<char32_t> drawing;
  Draw(font, code, strokes, drawing);
  if (strokes.overflowed()) {
    throw GlyphLeftOut(glyph.line, out.name, "more than " + std::to_string(kMostPoints) + " points to draw");
  }
  // A glyph without strokes advances by the letter spacing alone; a right bound of 5 with a
  // spacing of 3 gives 8.
  out.advance = (strokes.drawn() ? strokes.right() : 0) + font.letterSpacing;
}

}  // namespace fntimport
