#pragma once
// Numbers as the text formats of stroke fonts write them: an optional sign, digits with an optional
// fraction (".5" and "7." included), an optional exponent ("e-06").

namespace fntimport {

// Reads a number at `p` (before `end`) into `value` and moves `p` past it. False, with `p` where
// the number stopped making sense, when there is none.
bool ParseSourceNumber(const char*& p, const char* end, double& value);

// The same without the value, for text that is only checked: moves `p` past a number, false when
// there is none.
inline bool SkipSourceNumber(const char*& p, const char* end) {
  auto digit = [&] { return p < end && static_cast<unsigned char>(*p - '0') < 10; };
  if (p < end && (*p == '-' || *p == '+')) ++p;
  int digits = 0;
  for (; digit(); ++p) ++digits;
  if (p < end && *p == '.') {
    for (++p; digit(); ++p) ++digits;
  }
  if (digits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < end && (*e == '-' || *e == '+')) ++e;
    if (e < end && static_cast<unsigned char>(*e - '0') < 10) {
      p = e;
      while (digit()) ++p;
    }
  }
  return true;
}

}  // namespace fntimport
