#pragma once
// The answers the adjustment tools read from the keyboard are numbers only when the whole line is
// one. Blanks before and after the number are allowed (a blank typed after "3" is invisible on the
// screen, so refusing it only puzzles the user); anything else around it makes it no number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace adjust {

// A real number: [blanks][sign]digits[.digits][(E|e)[sign]digits][blanks], with at least one digit
// before or after the point (".5" and "2." are numbers, "." is not). Values beyond the range of
// a double are not numbers.
std::optional<double> ParseReal(std::string_view answer);

// A whole number: [blanks][sign] then decimal digits or "$" and hexadecimal digits, [blanks]. Values too
// large to hold come back clamped to the 64-bit range, so a range check refuses them.
std::optional<std::int64_t> ParseWhole(std::string_view answer);

}  // namespace adjust
