#pragma once
// The DOS command tail: everything the user typed after the program name. On a platform that hands
// over an argument vector, it is rebuilt by joining the arguments with one blank.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

std::string CommandTail(int argc, const char* const* argv);
// The arguments after the program name, as a vector.
std::vector<std::string> Arguments(int argc, const char* const* argv);

// The text with leading blanks removed (trailing blanks stay).
std::string TrimLeadingBlanks(std::string text);

// The text in double quotes, as a complaint about an argument shows it.
std::string Quoted(const std::string& text);

// A tool's command line of names and options, read in order: "--help" or "-h" asks for the help
// (what follows it is not looked at); an option is "--name value" or "--name=value", one of
// `options`, and is handed to `take`, which returns a complaint (empty when the value will do);
// every other argument is a name, at most `maxNames` of them. Returns the first complaint, empty
// when the line is good.
struct ToolArguments {
  std::vector<std::string> names;
  bool help = false;
};
std::string ReadToolArguments(
    const std::vector<std::string>& args, const std::vector<std::string_view>& options, std::size_t maxNames,
    ToolArguments& read, const std::function<std::string(const std::string& option, const std::string& value)>& take);

}  // namespace dos
