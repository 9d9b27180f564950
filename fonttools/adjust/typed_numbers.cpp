/*
 * Turns a typed line into a number, or into nullopt when part of it does not fit. Both parsers
 * drop trailing blanks, then move an index over the text and accept only if it reaches the end.
 * ParseReal checks the form itself and leaves the conversion to strtod; ParseWhole builds its
 * value digit by digit.
 */
#include "fonttools/adjust/typed_numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace adjust {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The answer without the blanks after it.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Returns `i` itself when no digit stands there, which is how ParseReal notices an exponent
// without digits.
std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

}  // namespace

std::optional<double> ParseReal(std::string_view answer) {
  answer = WithoutTrailingBlanks(answer);
  std::size_t start = SkipBlanks(answer);
  std::size_t i = start;
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) ++i;
  std::size_t intEnd = SkipDigits(answer, i);
  std::size_t digits = intEnd - i;
  i = intEnd;
  if (i < answer.size() && answer[i] == '.') {
    std::size_t fracEnd = SkipDigits(answer, i + 1);
    digits += fracEnd - (i + 1);
    i = fracEnd;
  }
  if (digits == 0) return std::nullopt;
  if (i < answer.size() && (answer[i] == 'E' || answer[i] == 'e')) {
    ++i;
    if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) ++i;
    std::size_t expEnd = SkipDigits(answer, i);
    if (expEnd == i) return std::nullopt;
    i = expEnd;
  }
  if (i != answer.size()) return std::nullopt;
  // The text is now known to be a plain decimal number, which strtod reads exactly that way.
  std::string number(answer.substr(start));
  double value = std::strtod(number.c_str(), nullptr);
  // "1E999" has the right form but overflows to infinity, and is refused here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseWhole(std::string_view answer) {
  answer = WithoutTrailingBlanks(answer);
  std::size_t i = SkipBlanks(answer);
  bool negative = false;
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) negative = answer[i++] == '-';
  int base = 10;
  if (i < answer.size() && answer[i] == '$') {
    base = 16;
    ++i;
  }
  // Nothing follows the sign or "$": an empty answer, "-" and "$" all end here.
  if (i == answer.size()) return std::nullopt;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; i < answer.size(); ++i) {
    char c = answer[i];
    int digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // The limit is tested before multiplying, so the product cannot overflow, and a clamped value
    // stays clamped while the remaining characters are still checked. "$1F" gives 1, then 1 * 16 +
    // 15 = 31.
    value = value > (kLimit - digit) / base ? kLimit : value * base + digit;
  }
  // The lowest result is -kLimit, so the negation cannot overflow.
  return negative ? -value : value;
}

}  // namespace adjust
