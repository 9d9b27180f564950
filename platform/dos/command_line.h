#pragma once
// The DOS command tail: everything the user typed after the program name. On a platform that hands
// over an argument vector, it is rebuilt by joining the arguments with one blank.

#include <string>
#include <vector>

namespace dos {

std::string CommandTail(int argc, const char* const* argv);
// The arguments after the program name, as a vector.
std::vector<std::string> Arguments(int argc, const char* const* argv);

// The text with leading blanks removed (trailing blanks stay).
std::string TrimLeadingBlanks(std::string text);

}  // namespace dos
