#pragma once
// What every process of the framework shares: which kind of process this is, the start all kinds
// go through (the command line as the application amends it, the custom schemes), and which
// thread is which. The browser's and a render process's own parts build on it; it knows neither.

#include <string>
#include <vector>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_test_support.h"

namespace cefrt {

class CommandLine;

// A render process's life once the shared start is done, given its command line; its exit code.
// The renderer part provides it, so that this dispatch needs no knowledge of it.
using RenderProcessMain = int (*)(CefRefPtr<CefApp> application, CommandLine& commandLine);

// The process entry: -1 in the browser process (no --type: the caller goes on to Initialize);
// otherwise the shared start, then `render` for a render process. The kinds this framework does not
// run (gpu-process, ...) end at once with 0.
int ExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, RenderProcessMain render);

// The initialisation data the browser hands every web process: the module's path, the arguments
// to run its entry with (program first), the application's own schemes (see own_origin.h), and
// the largest process message, in bytes of its wire form, that a page may send to the browser, and
// the base URL of the media route (see media_route.h; empty when there is none).
constexpr const char* kWebProcessDataType = "(sasastss)";

// The program's arguments; never empty (a missing program name is "").
std::vector<std::string> ArgvOf(const CefMainArgs& args);
// The start every process kind shares: the command line from `argv`, amended by the application's
// OnBeforeCommandLineProcessing, then its custom schemes. Recorded as the last start.
void StartProcess(const std::vector<std::string>& argv, const std::string& processType, const CefSettings& settings,
                  CefRefPtr<CefApp> application);

// The calling thread is `threadId` (TID_UI or TID_RENDERER) from now on.
void MarkThread(CefThreadId threadId);
bool CurrentlyOn(CefThreadId threadId);

CefRefPtr<CefCommandLine> GlobalCommandLine();
// The switches the application added to the browser's command line ("--name[=value]"), which its
// render processes are started with as well.
std::vector<std::string> ChildSwitches();

// What the last start received; a browser starts its render processes with these settings.
CefTestStart LastStart();
// Test support: forgets the last start and the command line.
void ResetStart();

}  // namespace cefrt
