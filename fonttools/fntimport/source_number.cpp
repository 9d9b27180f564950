/*
 * Turns the text of one number into a double and leaves the caller's pointer where the number
 * ends. One pass finds that end and gathers the digits as an integer; a short number is then
 * divided by a power of ten from the table, and any other is read again by std::from_chars. What
 * follows the number is for the caller to judge.
 */
#include "fonttools/fntimport/source_number.h"

#include <charconv>
#include <cstdint>

namespace fntimport {

namespace {
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool ParseSourceNumber(const char*& p, const char* end, double& value) {
  const char* start = p;
  const char* q = p;
  const bool negative = q < end && *q == '-';
  if (q < end && (*q == '-' || *q == '+')) ++q;
  // This may wrap from 20 digits on, but the sum is used only up to 15.
  std::uint64_t mantissa = 0;
  int digits = 0, fractionDigits = 0;
  for (; q < end && IsDigit(*q); ++q, ++digits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
  if (q < end && *q == '.') {
    for (++q; q < end && IsDigit(*q); ++q, ++digits, ++fractionDigits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
    }
  }
  if (digits == 0) {
    p = q;
    return false;
  }
  bool exponent = false;
  // An "e" belongs to the number only with a digit after it: "2em" reads as 2 and leaves `p` at
  // the "e".
  if (q < end && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e < end && (*e == '-' || *e == '+')) ++e;
    if (e < end && IsDigit(*e)) {
      exponent = true;
      while (e < end && IsDigit(*e)) ++e;
      q = e;
    }
  }
  // Most numbers of a font are a few digits: their mantissa and the power of ten are exact doubles,
  // so one division rounds correctly. Others go the long way.
  if (!exponent && digits <= 15 && fractionDigits <= 22) {
    // "-2.50" comes here as 250 with two fraction digits: 250 / 100 is 2.5, then negated.
    value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    if (negative) value = -value;
  } else {
    // std::from_chars takes a leading minus but no plus.
    const char* from = start + (*start == '+' ? 1 : 0);
    const auto [stop, error] = std::from_chars(from, q, value);
    if (stop != q || error != std::errc()) {
      p = q;
      return false;
    }
  }
  p = q;
  return true;
}

}  // namespace fntimport
