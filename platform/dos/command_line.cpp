/*
 * Rebuilds a DOS command tail from an argument vector and reads a tool's names and options.
 * ReadToolArguments makes one pass and stops at the first complaint or help request, so names met
 * before that point stay in `read`. It appends without clearing, so callers pass a fresh
 * ToolArguments.
 */
#include "platform/dos/command_line.h"

#include <algorithm>

namespace dos {

std::vector<std::string> Arguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    // The joining blank is added even after an argument that ends with one: "FONT " and "8" give
    // "FONT  8".
    if (i > 1) tail.push_back(' ');
    tail += argv[i];
  }
  return tail;
}

std::string TrimLeadingBlanks(std::string text) {
  auto first = text.find_first_not_of(' ');
  // Text of nothing but blanks has no first character and is erased whole.
  text.erase(0, first == std::string::npos ? text.size() : first);
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ReadToolArguments(
    const std::vector<std::string>& args, const std::vector<std::string_view>& options, std::size_t maxNames,
    ToolArguments& read, const std::function<std::string(const std::string& option, const std::string& value)>& take) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      read.help = true;
      return {};
    }
    // A lone "-" is too short for an option and counts as a name; an empty argument also lands
    // here and is refused.
    if (arg.size() < 2 || arg[0] != '-') {
      if (arg.empty()) return "an empty name";
      if (read.names.size() == maxNames) return "one argument too many: " + Quoted(arg);
      read.names.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=", `equals` is npos and the whole argument is the option. The first "=" splits:
    // "--x=a=b" gives "--x" and "a=b".
    const std::string option = arg.substr(0, equals);
    if (std::find(options.begin(), options.end(), option) == options.end()) return "unknown option " + Quoted(arg);
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like, so "--x --help" hands over "--help"
      // and does not ask for help.
      value = args[++i];
    } else {
      return option + " needs a value";
    }
    if (std::string complaint = take(option, value); !complaint.empty()) return complaint;
  }
  return {};
}

}  // namespace dos
