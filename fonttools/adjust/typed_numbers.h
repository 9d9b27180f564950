#pragma once
// The answers the adjustment tools read from the keyboard are numbers only when the whole line is
// one: leading blanks are allowed, nothing may follow, not even a blank.

#include <cstdint>
#include <optional>
#include <string_view>

namespace adjust {

// A real number: [blanks][sign]digits[.digits][(E|e)[sign]digits], with at least one digit
// before or after the point (".5" and "2." are numbers, "." is not). Values beyond the range of
// a double are not numbers.
std::optional<double> ParseReal(std::string_view answer);

// A whole number: [blanks][sign] then decimal digits or "$" and hexadecimal digits. Values too
// large to hold come back clamped to the 64-bit range, so a range check refuses them.
std::optional<std::int64_t> ParseWhole(std::string_view answer);

}  // namespace adjust
