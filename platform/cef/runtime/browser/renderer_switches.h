#pragma once
// What a browser hands its render processes: the program, the process type, the settings the child
// must share, and the switches the application added to the browser's command line.

#include <string>
#include <vector>

#include "platform/cef/cef_types.h"

namespace cefrt {

// The sub-process program: the settings' browser_subprocess_path, else this process's executable.
std::string SubProcessProgram(const CefSettings& settings);
// `program`, --type=renderer, the shared settings as switches, then the application's switches.
std::vector<std::string> RendererArguments(const std::string& program, const CefSettings& settings);

}  // namespace cefrt
