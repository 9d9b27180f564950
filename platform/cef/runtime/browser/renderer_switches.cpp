/*
 * Builds a render process's command line from the browser's settings and the switches meant for
 * its children.
 */
#include "platform/cef/runtime/browser/renderer_switches.h"

#include "platform/cef/runtime/common/process.h"
#include "platform/os/os.h"

namespace cefrt {

std::string SubProcessProgram(const CefSettings& settings) {
  std::string program = settings.browser_subprocess_path;
  if (!program.empty()) return program;
  return os::ExecutablePath();
}

std::vector<std::string> RendererArguments(const std::string& program, const CefSettings& settings) {
  // The program comes first, as argv[0] does.
  std::vector<std::string> args = {program, "--type=renderer"};
  auto addSwitch = [&args](const char* name, const std::string& value) {
    // An empty setting adds no switch, leaving the child to its own default; a locale of "de"
    // gives "--lang=de".
    if (!value.empty()) args.push_back(std::string("--") + name + "=" + value);
  };
  addSwitch("lang", settings.locale);
  addSwitch("user-data-dir", settings.cache_path);
  addSwitch("resources-dir-path", settings.resources_dir_path);
  addSwitch("locales-dir-path", settings.locales_dir_path);
  for (const std::string& s : ChildSwitches()) args.push_back(s);
  return args;
}

}  // namespace cefrt
