/*
 * Splits an argument vector into program, switches and plain arguments, and builds a vector or a
 * single line from them again. Parsed and appended switches all pass through
 * AppendSwitchWithValue, which strips leading dashes and keeps each name once. On output the
 * switches come before the arguments, however the two were mixed on input.
 */
#include "platform/cef/runtime/common/command_line.h"

namespace cefrt {

CefRefPtr<CefCommandLine> CommandLine::Copy() {
  CefRefPtr<CommandLine> copy = new CommandLine();
  copy->program_ = program_;
  copy->switches_ = switches_;
  copy->arguments_ = arguments_;
  return copy.get();
}

void CommandLine::Reset() {
  program_.clear();
  switches_.clear();
  arguments_.clear();
}

// Reset comes first, so earlier contents are gone even when `argc` is 0 or `argv` is null.
void CommandLine::InitFromArgv(int argc, const char* const* argv) {
  Reset();
  if (argc <= 0 || !argv) return;
  program_ = argv[0] ? argv[0] : "";
  bool switchesDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (!switchesDone && arg == "--") {
      switchesDone = true;
      continue;
    }
    // "--name[=value]" and, as on POSIX systems generally, "-name[=value]".
    size_t dashes = arg.rfind("--", 0) == 0 ? 2 : arg.rfind('-', 0) == 0 ? 1 : 0;
    // A lone "-" has nothing after its dash and counts as an argument, as does everything after
    // the first "--".
    if (switchesDone || dashes == 0 || arg.size() == dashes) {
      arguments_.push_back(arg);
      continue;
    }
    std::string body = arg.substr(dashes);
    // The first '=' splits, so "--a=b=c" is switch "a" with value "b=c".
    size_t eq = body.find('=');
    if (eq == std::string::npos)
      AppendSwitch(body);
    else
      AppendSwitchWithValue(body.substr(0, eq), body.substr(eq + 1));
  }
}

void CommandLine::GetArgv(std::vector<CefString>& argv) {
  argv.clear();
  argv.push_back(program_);
  // An empty value is written without '=', so "--name=" comes back as "--name".
  for (const Switch& s : switches_)
    argv.push_back("--" + s.name.ToString() + (s.value.empty() ? "" : "=" + s.value.ToString()));
  for (const CefString& a : arguments_) argv.push_back(a);
}

CefString CommandLine::GetCommandLineString() {
  std::vector<CefString> argv;
  GetArgv(argv);
  std::string line;
  for (const CefString& a : argv) {
    if (!line.empty()) line += ' ';
    line += a.ToString();
  }
  return line;
}

// Compares with the stored names, which carry no leading dashes. The pointer refers into
// `switches_`, so adding a switch can invalidate it.
CommandLine::Switch* CommandLine::Find(const CefString& name) {
  for (Switch& s : switches_)
    if (s.name == name) return &s;
  return nullptr;
}

CefString CommandLine::GetSwitchValue(const CefString& name) {
  Switch* s = Find(name);
  return s ? s->value : CefString();
}

void CommandLine::GetSwitches(std::map<CefString, CefString>& switches) {
  switches.clear();
  for (const Switch& s : switches_) switches[s.name] = s.value;
}

void CommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  std::string n = name.ToString();
  // Callers may pass the name with its dashes; the switch is the same.
  while (!n.empty() && n[0] == '-') n.erase(0, 1);
  // A name made only of dashes is dropped without notice.
  if (n.empty()) return;
  // A repeated switch keeps its first position and takes the last value: "--a=1 --b --a=2" gives
  // a=2, then b.
  if (Switch* s = Find(n))
    s->value = value;
  else
    switches_.push_back({n, value});
}

}  // namespace cefrt
