#pragma once
// Letters a font lacks, drawn from what it has: an accented letter is its base letter with the
// font's own mark placed over (or under) it. Ä is A and the font's ¨ (or two of its dots), é is e
// and ´, ç is c and ¸. A letter that is no letter and a mark (ß, Æ, Ø, Ł) is never composed.
// The composed glyph holds the base's strokes itself rather than calling the base as a subshape:
// FNTSPACE adds a pen-up move to every character, which a subshape would carry into the composed
// letter, moving its mark and widening it twice.

#include <functional>
#include <optional>

#include "fonttools/fntimport/outline.h"

namespace fntimport {

enum class Mark {
  kGrave,
  kAcute,
  kCircumflex,
  kTilde,
  kDiaeresis,
  kRing,
  kCedilla,
  kCaron,
  kBreve,
  kOgonek,
  kDoubleAcute,
  kDotAbove,
};

struct Decomposition {
  char32_t base = 0;
  Mark mark = Mark::kAcute;
};

// The base letter and mark of `c`, for the accented letters of the code pages; none for others.
std::optional<Decomposition> Decompose(char32_t c);

// `c` drawn from the glyphs `glyph` gives (false when the font has none; it may throw
// GlyphLeftOut), into `out`: the base's strokes and advance, the mark centred over its box (under
// it for a cedilla or an ogonek), a tenth of the base's height above it. The mark is the font's
// spacing accent (¨, ´, `, ^, ~, ¸ and the like), else one or two of its dots for the dotted marks.
// False when `c` is no composed letter or the font lacks its base or mark.
bool ComposeLetter(char32_t c, const std::function<bool(char32_t, Glyph&)>& glyph, Glyph& out);

// Whether two glyphs draw the same (the same strokes and advance).
bool SameDrawing(const Glyph& a, const Glyph& b);

}  // namespace fntimport
