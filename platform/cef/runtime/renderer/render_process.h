#pragma once
// A render process from its start: the render thread and the render side's start.

#include <vector>

#include "platform/cef/cef_app.h"

namespace cefrt {

class CommandLine;

// A render process's life after the shared start (ExecuteProcess's `render`): inside one of the web
// engine's web processes it is the page's (see web_process.h); started by hand there is nothing to
// render, and the process ends with 0 once started.
int RunRenderProcess(CefRefPtr<CefApp> application, CommandLine& commandLine);

// Test support: a render process's start in this process, without a browser (`argv` as the process's
// own, program first). True when the engine runs on this thread.
bool StartRendererHere(CefRefPtr<CefApp> application, const std::vector<CefString>& argv);

}  // namespace cefrt
