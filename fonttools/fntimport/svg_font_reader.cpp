/*
 * Reads an SVG font in two stages. The first walks the XML elements once and keeps, for each
 * single character, the glyph's advance and its path data as plain text; path data is not parsed
 * there, so a fault in it shows only when that glyph is drawn. The second runs through one glyph's
 * path data and feeds a StrokeBuilder, which holds the pen position that relative commands and
 * closing lines depend on. Faults in either stage leave as exceptions.
 */
#include "fonttools/fntimport/svg_font_reader.h"

#include "fonttools/fntimport/source_number.h"
#include "fonttools/fntimport/xml_reader.h"
#include "fonttools/format/code_page.h"

namespace fntimport {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }

// The one character `text` holds in UTF-8; false when it holds none, several, or no UTF-8.
enum class Characters { kOne, kSeveral, kNone, kBroken };
// Decodes the first character and compares its length with the text's, so what follows it is not
// checked. "Ä" is the bytes C3 84: the lead byte gives 3, and (3 << 6) | 4 is 0xC4. `c` has a
// meaning only for kOne and kSeveral.
Characters OneCharacter(std::string_view text, char32_t& c) {
  if (text.empty()) return Characters::kNone;
  const auto b = static_cast<unsigned char>(text[0]);
  const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (length == 0 || text.size() < length) return Characters::kBroken;
  c = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next >> 6) != 2) return Characters::kBroken;
    c = (c << 6) | (next & 0x3F);
  }
  // The least code point that needs each length, indexed by length: C0 80 decodes to 0, below
  // 0x80, and is refused as an overlong form. Surrogates are no characters either.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Characters::kBroken;
  return text.size() == length ? Characters::kOne : Characters::kSeveral;
}

// The whole value must be one number, blanks and commas around it aside: "12px" throws. `given`
// tells an attribute that is there from the fallback, even where both have the same value.
double Number(const XmlReader& xml, std::string_view attribute, double otherwise, bool* given = nullptr) {
  const std::string* text = xml.Attribute(attribute);
  if (given) *given = text != nullptr;
  if (!text) return otherwise;
  const char* p = text->data();
  const char* end = p + text->size();
  while (p < end && IsSeparator(*p)) ++p;
  double value;
  const bool ok = ParseSourceNumber(p, end, value);
  while (p < end && IsSeparator(*p)) ++p;
  if (!ok || p != end) {
    throw SourceError(xml.line(), "",
                      "<" + xml.name() + "> has " + std::string(attribute) + "=\"" + text->substr(0, 20) +
                          "\", which is not a number");
  }
  return value;
}

}  // namespace

SvgFont ReadSvgFont(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  XmlReader xml(text);
  SvgFont font;
  bool inFont = false, fontSeen = false, hasAdvance = false;
  double fontAdvance = 0;
  std::size_t fontDepth = 0;
  for (XmlReader::Token token; (token = xml.Next()) != XmlReader::Token::kDone;) {
    if (token == XmlReader::Token::kEnd) {
      // The depth falls below the font's own only when the font element itself closes. `fontSeen`
      // stays set, so a later font is not entered.
      if (inFont && xml.depth() < fontDepth) inFont = false;
      continue;
    }
    const std::string& name = xml.name();
    if (!inFont) {
      if (name == "font" && !fontSeen) {
        inFont = fontSeen = true;
        fontDepth = xml.depth();
        fontAdvance = font.defaultAdvance = Number(xml, "horiz-adv-x", 0, &hasAdvance);
      }
      continue;
    }
    if (name == "font-face") {
      font.unitsPerEm = Number(xml, "units-per-em", 1000);
      font.ascent = Number(xml, "ascent", 0);
      font.descent = Number(xml, "descent", 0);
      if (const std::string* family = xml.Attribute("font-family")) font.family = *family;
    } else if (name == "glyph" && xml.depth() == fontDepth + 1) {
      const std::string* unicode = xml.Attribute("unicode");
      char32_t c = 0;
      const Characters characters = unicode ? OneCharacter(*unicode, c) : Characters::kNone;
      if (characters == Characters::kBroken) {
        throw SourceError(xml.line(), "", "a glyph's unicode=\"...\" is not UTF-8");
      }
      // `c` is looked up only once it is known to be one whole character. A glyph passed over here
      // never has its horiz-adv-x read, so a bad number there raises no error.
      if (characters != Characters::kOne || font.glyphs.contains(c)) continue;
      bool own = false;
      SvgGlyph glyph;
      glyph.line = xml.line();
      glyph.advance = Number(xml, "horiz-adv-x", fontAdvance, &own);
      // A font may give an advance of 0, so the test is whether the attribute was there, not its
      // value.
      if (!own && !hasAdvance) {
        throw SourceError(xml.line(), chr::CodePointName(c), "the glyph has no horiz-adv-x, and the font gives none");
      }
      if (const std::string* d = xml.Attribute("d")) glyph.d = *d;
      font.glyphs.emplace(c, std::move(glyph));
      ++font.glyphCount;
    }
  }
  if (!fontSeen) throw SourceError(1, "", "not an SVG font: no <font> element in it");
  // Tested after the loop, whether or not a font-face was met; without one the default of 1000
  // stands.
  if (!(font.unitsPerEm > 0)) throw SourceError(1, "", "units-per-em must be above 0");
  return font;
}

// The builder writes straight into `out.points`, so they are cleared first for an `out` that is
// used again. Empty path data gives no points and keeps the advance, as a space needs.
void SvgOutline(const SvgGlyph& glyph, const std::string& name, double tolerance, Glyph& out) {
  out.name = name;
  out.line = glyph.line;
  out.advance = glyph.advance;
  out.points.clear();
  StrokeBuilder strokes(out.points, tolerance);
  const char* p = glyph.d.data();
  const char* const begin = p;
  const char* const end = p + glyph.d.size();
  auto fail = [&](const std::string& what) {
    throw SourceError(glyph.line, name, "path data, character " + std::to_string(p - begin + 1) + ": " + what);
  };
  char command = 0;
  double startX = 0, startY = 0;  // of the open subpath
  bool open = false;
  // Takes the next number and moves `p` past it; `fail` throws, so a value is returned only when
  // one was read. No separator is needed where a sign parts two numbers: "10-5" is 10, then -5.
  auto number = [&]() {
    while (p < end && IsSeparator(*p)) ++p;
    double value;
    if (p == end) fail("the data ends where a number of command " + std::string(1, command) + " belongs");
    if (!ParseSourceNumber(p, end, value)) fail("a number of command " + std::string(1, command) + " is missing");
    return value;
  };
  // Each pass consumes a letter or at least one number, or throws, so the loop comes to an end.
  // Numbers with no letter before them repeat the last command.
  while (true) {
    while (p < end && IsSeparator(*p)) ++p;
    if (p == end) break;
    const char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      if (std::string_view("MmLlHhVvCcZz").find(c) == std::string_view::npos) {
        fail("\"" + std::string(1, c) +
             "\" is not one of the commands a single-line font is read with (M, L, H, V, C, Z)");
      }
      ++p;
      command = c;
      if (c == 'Z' || c == 'z') {
        // The closing line is left out when the pen is already at the start, which would add a
        // stroke of no length. Either way the pen ends there, and `open` stays true, so a line may
        // follow Z without a new M.
        if (open && (strokes.x() != startX || strokes.y() != startY)) strokes.LineTo(startX, startY);
        command = 0;  // a number after Z needs a command of its own
        continue;
      }
    } else if (command == 0) {
      fail("a number where a command belongs");
    }
    const bool relative = command >= 'a';
    // Taken anew on each pass, so every repeat of a relative command counts from where the last
    // one ended. "m5 5 3 0" moves to (5, 5), then draws to (8, 5). All three points of a relative
    // curve count from its start.
    const double x0 = relative ? strokes.x() : 0, y0 = relative ? strokes.y() : 0;
    switch (command | 0x20) {
      case 'm': {
        const double x = x0 + number(), y = y0 + number();
        strokes.MoveTo(x, y);
        startX = x;
        startY = y;
        open = true;
        command = relative ? 'l' : 'L';  // further pairs are lines
        break;
      }
      case 'l': {
        const double x = x0 + number(), y = y0 + number();
        if (!open) fail("a line before any M");
        strokes.LineTo(x, y);
        break;
      }
      case 'h':
        if (!open) fail("a line before any M");
        strokes.LineTo(x0 + number(), strokes.y());
        break;
      case 'v':
        if (!open) fail("a line before any M");
        strokes.LineTo(strokes.x(), y0 + number());
        break;
      case 'c': {
        double v[6];
        // Read into an array first because C++ does not fix the order in which a call's arguments
        // are evaluated, and these numbers must be taken in turn.
        for (double& value : v) value = number();
        if (!open) fail("a curve before any M");
        strokes.CubicTo(x0 + v[0], y0 + v[1], x0 + v[2], y0 + v[3], x0 + v[4], y0 + v[5]);
        break;
      }
    }
  }
  // The builder drops points beyond its limit without stopping the loop, so unreadable path data
  // later in the glyph is reported ahead of this. Exactly kMostPoints points still pass.
  if (strokes.overflowed()) {
    throw GlyphLeftOut(glyph.line, name, "more than " + std::to_string(kMostPoints) + " points to draw");
  }
}

}  // namespace fntimport
