#include "fonttools/fntimport/compose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonttools/fntimport/source_error.h"

namespace fntimport {
namespace {

struct Letter {
  char32_t letter, base;
  Mark mark;
};

// The accented letters of code pages 437, 850, 1250, 1252 and Latin-1. Ď, ď, Ľ, ľ and ť take their
// caron as an apostrophe beside the letter, which a mark over it would not be: they are left out,
// as are letters that are no letter and a mark.
constexpr Letter kLetters[] = {
    {U'À', U'A', Mark::kGrave},       {U'Á', U'A', Mark::kAcute},       {U'Â', U'A', Mark::kCircumflex},
    {U'Ã', U'A', Mark::kTilde},       {U'Ä', U'A', Mark::kDiaeresis},   {U'Å', U'A', Mark::kRing},
    {U'Ç', U'C', Mark::kCedilla},     {U'È', U'E', Mark::kGrave},       {U'É', U'E', Mark::kAcute},
    {U'Ê', U'E', Mark::kCircumflex},  {U'Ë', U'E', Mark::kDiaeresis},   {U'Ì', U'I', Mark::kGrave},
    {U'Í', U'I', Mark::kAcute},       {U'Î', U'I', Mark::kCircumflex},  {U'Ï', U'I', Mark::kDiaeresis},
    {U'Ñ', U'N', Mark::kTilde},       {U'Ò', U'O', Mark::kGrave},       {U'Ó', U'O', Mark::kAcute},
    {U'Ô', U'O', Mark::kCircumflex},  {U'Õ', U'O', Mark::kTilde},       {U'Ö', U'O', Mark::kDiaeresis},
    {U'Ù', U'U', Mark::kGrave},       {U'Ú', U'U', Mark::kAcute},       {U'Û', U'U', Mark::kCircumflex},
    {U'Ü', U'U', Mark::kDiaeresis},   {U'Ý', U'Y', Mark::kAcute},       {U'Ÿ', U'Y', Mark::kDiaeresis},
    {U'à', U'a', Mark::kGrave},       {U'á', U'a', Mark::kAcute},       {U'â', U'a', Mark::kCircumflex},
    {U'ã', U'a', Mark::kTilde},       {U'ä', U'a', Mark::kDiaeresis},   {U'å', U'a', Mark::kRing},
    {U'ç', U'c', Mark::kCedilla},     {U'è', U'e', Mark::kGrave},       {U'é', U'e', Mark::kAcute},
    {U'ê', U'e', Mark::kCircumflex},  {U'ë', U'e', Mark::kDiaeresis},   {U'ì', U'ı', Mark::kGrave},
    {U'í', U'ı', Mark::kAcute},       {U'î', U'ı', Mark::kCircumflex},  {U'ï', U'ı', Mark::kDiaeresis},
    {U'ñ', U'n', Mark::kTilde},       {U'ò', U'o', Mark::kGrave},       {U'ó', U'o', Mark::kAcute},
    {U'ô', U'o', Mark::kCircumflex},  {U'õ', U'o', Mark::kTilde},       {U'ö', U'o', Mark::kDiaeresis},
    {U'ù', U'u', Mark::kGrave},       {U'ú', U'u', Mark::kAcute},       {U'û', U'u', Mark::kCircumflex},
    {U'ü', U'u', Mark::kDiaeresis},   {U'ý', U'y', Mark::kAcute},       {U'ÿ', U'y', Mark::kDiaeresis},
    {U'Ă', U'A', Mark::kBreve},       {U'ă', U'a', Mark::kBreve},       {U'Ą', U'A', Mark::kOgonek},
    {U'ą', U'a', Mark::kOgonek},      {U'Ć', U'C', Mark::kAcute},       {U'ć', U'c', Mark::kAcute},
    {U'Č', U'C', Mark::kCaron},       {U'č', U'c', Mark::kCaron},       {U'Ę', U'E', Mark::kOgonek},
    {U'ę', U'e', Mark::kOgonek},      {U'Ě', U'E', Mark::kCaron},       {U'ě', U'e', Mark::kCaron},
    {U'Ĺ', U'L', Mark::kAcute},       {U'ĺ', U'l', Mark::kAcute},       {U'Ń', U'N', Mark::kAcute},
    {U'ń', U'n', Mark::kAcute},       {U'Ň', U'N', Mark::kCaron},       {U'ň', U'n', Mark::kCaron},
    {U'Ő', U'O', Mark::kDoubleAcute}, {U'ő', U'o', Mark::kDoubleAcute}, {U'Ŕ', U'R', Mark::kAcute},
    {U'ŕ', U'r', Mark::kAcute},       {U'Ř', U'R', Mark::kCaron},       {U'ř', U'r', Mark::kCaron},
    {U'Ś', U'S', Mark::kAcute},       {U'ś', U's', Mark::kAcute},       {U'Ş', U'S', Mark::kCedilla},
    {U'ş', U's', Mark::kCedilla},     {U'Š', U'S', Mark::kCaron},       {U'š', U's', Mark::kCaron},
    {U'Ţ', U'T', Mark::kCedilla},     {U'ţ', U't', Mark::kCedilla},     {U'Ť', U'T', Mark::kCaron},
    {U'Ů', U'U', Mark::kRing},        {U'ů', U'u', Mark::kRing},        {U'Ű', U'U', Mark::kDoubleAcute},
    {U'ű', U'u', Mark::kDoubleAcute}, {U'Ź', U'Z', Mark::kAcute},       {U'ź', U'z', Mark::kAcute},
    {U'Ż', U'Z', Mark::kDotAbove},    {U'ż', U'z', Mark::kDotAbove},    {U'Ž', U'Z', Mark::kCaron},
    {U'ž', U'z', Mark::kCaron},
};

// The spacing characters that draw a mark, in the order they are looked for, by Mark.
constexpr char32_t kMarkCharacters[][2] = {
    {U'`', 0}, {U'´', 0}, {U'ˆ', U'^'}, {U'˜', U'~'}, {U'¨', 0}, {U'˚', U'°'},
    {U'¸', 0}, {U'ˇ', 0}, {U'˘', 0},    {U'˛', 0},    {U'˝', 0}, {U'˙', 0},
};

struct Box {
  double left = std::numeric_limits<double>::infinity(), right = -left, bottom = left, top = -left;
  bool empty() const { return left > right; }
  double width() const { return right - left; }
  double height() const { return top - bottom; }
  double middle() const { return (left + right) / 2; }
};

Box BoxOf(const Glyph& glyph) {
  Box box;
  for (const GlyphPoint& p : glyph.points) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.bottom = std::min(box.bottom, p.y);
    box.top = std::max(box.top, p.y);
  }
  return box;
}

// Adds `glyph`'s strokes to `out`, moved by (dx, dy).
void AddMoved(const Glyph& glyph, double dx, double dy, Glyph& out) {
  for (GlyphPoint p : glyph.points) {
    p.x += dx;
    p.y += dy;
    out.points.push_back(p);
  }
  out.points[out.points.size() - glyph.points.size()].startsStroke = true;
}

// Whether the font draws `c` (into `out`; left empty when not).
bool Has(const std::function<bool(char32_t, Glyph&)>& glyph, char32_t c, Glyph& out) {
  bool drawn = false;
  try {
    drawn = glyph(c, out) && !out.points.empty();
  } catch (const GlyphLeftOut&) {
  }
  if (!drawn) out = Glyph();
  return drawn;
}

}  // namespace

std::optional<Decomposition> Decompose(char32_t c) {
  for (const Letter& l : kLetters)
    if (l.letter == c) return Decomposition{l.base, l.mark};
  return std::nullopt;
}

bool ComposeLetter(char32_t c, const std::function<bool(char32_t, Glyph&)>& glyph, Glyph& out) {
  const std::optional<Decomposition> d = Decompose(c);
  if (!d) return false;
  Glyph base, mark;
  // A dotless i takes the mark where the font has one; else the i itself, whose dot the mark
  // then stands over.
  if (!Has(glyph, d->base, base) && !(d->base == U'ı' && Has(glyph, U'i', base))) return false;
  bool twoDots = false;
  for (char32_t m : kMarkCharacters[static_cast<int>(d->mark)]) {
    if (m == 0 || !Has(glyph, m, mark)) continue;
    // An ASCII ^ or ~ is a circumflex or tilde when it is wider than high (not an arrow).
    const Box box = BoxOf(mark);
    if ((m != U'^' && m != U'~') || box.width() >= box.height()) break;
    mark = Glyph();
  }
  if (mark.points.empty()) {
    // The dotted marks from the font's full stop.
    if ((d->mark != Mark::kDiaeresis && d->mark != Mark::kDotAbove) || !Has(glyph, U'.', mark)) return false;
    twoDots = d->mark == Mark::kDiaeresis;
  }
  const Box b = BoxOf(base);
  Box m = BoxOf(mark);
  if (b.empty() || m.empty()) return false;
  // A mark of a character's size (an ASCII ^ or ~) is drawn smaller: a third of the letter's
  // height at most.
  if (const double most = b.height() / 3; m.height() > most && most > 0) {
    const double f = most / m.height();
    for (GlyphPoint& p : mark.points) {
      p.x = m.left + (p.x - m.left) * f;
      p.y = m.bottom + (p.y - m.bottom) * f;
    }
    m = BoxOf(mark);
  }
  out = Glyph();
  out.name = base.name;
  out.line = base.line;
  out.advance = base.advance;
  out.points = base.points;
  const double gap = std::max(b.height(), m.height()) / 10;
  const bool below = d->mark == Mark::kCedilla || d->mark == Mark::kOgonek;
  // Under the letter a mark hangs from its foot (an ogonek at its right); over it, it stands a tenth
  // of the letter's height above its top.
  const double dy = below ? b.bottom - m.top : b.top + gap - m.bottom;
  const double dx = d->mark == Mark::kOgonek ? b.right - m.right : b.middle() - m.middle();
  if (twoDots) {
    // Apart by two dots' width at least, by a third of the letter at most.
    const double apart = std::max(m.width() * 3, b.width() / 3);
    AddMoved(mark, dx - apart / 2, dy, out);
    AddMoved(mark, dx + apart / 2, dy, out);
  } else {
    AddMoved(mark, dx, dy, out);
  }
  out.wholeUnits = false;
  return true;
}

bool SameDrawing(const Glyph& a, const Glyph& b) {
  if (a.points.size() != b.points.size() || std::abs(a.advance - b.advance) > 1e-9) return false;
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    const GlyphPoint &p = a.points[i], &q = b.points[i];
    if (p.startsStroke != q.startsStroke || std::abs(p.x - q.x) > 1e-9 || std::abs(p.y - q.y) > 1e-9) return false;
  }
  return true;
}

}  // namespace fntimport
