/*
 * Checks and repairs UTF-8 and decodes JSON string literals. SequenceAt holds the rules for a
 * single UTF-8 sequence; the check stops at its first failure, while the repair puts in a
 * replacement and goes on. The JSON decoder walks the literal from quote to quote, copying plain
 * runs and turning escapes into UTF-8 through AppendUtf8.
 */
#include "platform/cef/runtime/common/js_text.h"

#include <cstdint>

namespace cefrt {
namespace {

// Expects a code point up to 0x10FFFF that is no surrogate; the decoder sorts those out
// beforehand. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `i`, or 0 when it is ill-formed; `bad` then gets the
// length of its maximal ill-formed part (at least 1).
size_t SequenceAt(std::string_view s, size_t i, size_t& bad) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  size_t need;
  // These bounds apply to the first continuation byte only; later ones may be anything from 0x80
  // to 0xBF.
  unsigned char lower = 0x80, upper = 0xBF;
  // C0 and C1 could only start overlong forms, so they fall through to the last branch as single
  // bad bytes.
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lower = 0xA0;  // overlong
    if (b == 0xED) upper = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lower = 0x90;  // overlong
    if (b == 0xF4) upper = 0x8F;  // past U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  size_t j = i + 1;
  for (size_t k = 0; k < need; ++k, ++j) {
    if (j >= s.size()) {
      // The text ended inside a sequence: what there is of it counts as one bad part.
      bad = j - i;
      return 0;
    }
    const auto c = static_cast<unsigned char>(s[j]);
    // For E2 82 'b' the third byte fails, so `bad` is 2 and 'b' is read afresh. For ED A0 80 the
    // second byte fails already, so `bad` is 1 and the other two bytes become stray parts of their
    // own.
    if (c < (k == 0 ? lower : 0x80) || c > (k == 0 ? upper : 0xBF)) {
      bad = j - i;  // the byte that broke the sequence starts the next one
      return 0;
    }
  }
  return need + 1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a `\uXXXX` escape at `i` (the backslash), or -1.
int32_t UnicodeEscapeAt(std::string_view s, size_t i) {
  // The length test comes first, so callers may ask at any position, even at the end of the text.
  // Four hex digits give at most 0xFFFF, so -1 cannot be confused with a code unit.
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  int32_t unit = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    int d = HexDigit(s[k]);
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

}  // namespace

bool IsWellFormedUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // Runs of ASCII are the common case.
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    if (i == text.size()) break;
    size_t bad = 0;
    size_t n = SequenceAt(text, i, bad);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string RepairUtf8(std::string_view text) {
  // Well-formed text is copied in one go; the piecewise loop runs only when something needs
  // replacing.
  if (IsWellFormedUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    size_t bad = 0;
    size_t n = SequenceAt(text, i, bad);
    if (n) {
      out.append(text, i, n);
      i += n;
    } else {
      out += kReplacement;
      // `bad` is at least 1 here, so the loop always moves on.
      i += bad;
    }
  }
  return out;
}

// On failure `out` may hold the part decoded so far and `used` is left untouched. Text after the
// closing quote is ignored.
bool DecodeJsonString(std::string_view json, std::string& out, size_t* used) {
  out.clear();
  if (json.empty() || json[0] != '"') return false;
  size_t i = 1;
  while (i < json.size()) {
    char c = json[i];
    if (c == '"') {
      if (used) *used = i + 1;
      return true;
    }
    if (c != '\\') {
      // Takes everything up to the next quote or backslash in one append, byte for byte.
      size_t end = i + 1;
      while (end < json.size() && json[end] != '"' && json[end] != '\\') ++end;
      out.append(json, i, end - i);
      i = end;
      continue;
    }
    if (i + 1 >= json.size()) return false;
    switch (json[i + 1]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        int32_t unit = UnicodeEscapeAt(json, i);
        if (unit < 0) return false;
        // Steps past this escape first, so that `i` is where a low surrogate's escape would have
        // to start.
        i += 6;
        if (unit >= 0xD800 && unit < 0xDC00) {
          int32_t low = UnicodeEscapeAt(json, i);
          if (low >= 0xDC00 && low < 0xE000) {
            // Joins the halves: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(low) - 0xDC00));
            i += 6;
          } else {
            // Only the high half has been consumed; whatever follows, even another escape, is
            // decoded on its own.
            out += kReplacement;
          }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
          out += kReplacement;
        } else {
          AppendUtf8(out, uint32_t(unit));
        }
        // `i` is already past the escape, so the two-character step below must be skipped.
        continue;
      }
      default: return false;
    }
    i += 2;
  }
  // The text ran out before a closing quote.
  return false;
}

}  // namespace cefrt
