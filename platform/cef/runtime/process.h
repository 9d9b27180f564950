#pragma once
// The process entry points of the framework and what they start with.

#include <vector>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_test_support.h"

namespace cefrt {

int ExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application);
bool Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application);
void Shutdown();
bool CurrentlyOn(CefThreadId thread_id);
CefRefPtr<CefCommandLine> GlobalCommandLine();
// The switches the application added to the browser's command line ("--name[=value]"), which its
// render processes are started with as well.
std::vector<std::string> ChildSwitches();
// True between Initialize and Shutdown: the browser process's framework runs.
bool BrowserRunning();

bool RegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                  CefRefPtr<CefSchemeHandlerFactory> factory);
bool ClearSchemeHandlerFactories();
// The factory that answers `scheme` and `domain` (one registered for every host as a fallback).
CefRefPtr<CefSchemeHandlerFactory> FindSchemeHandlerFactory(const std::string& scheme, const std::string& domain);

// Test support.
CefTestStart LastStart();
bool StartRendererHere(CefRefPtr<CefApp> application, const std::vector<CefString>& argv);
void ResetStart();

}  // namespace cefrt
