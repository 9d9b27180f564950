#pragma once
// The browser process's framework, from Initialize to Shutdown, on the process's main thread, which
// becomes the UI thread.

#include "platform/cef/cef_app.h"

namespace cefrt {

bool Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application);
// Closes the browsers left open (no render process outlives the framework) and drops queued UI tasks.
void Shutdown();
// True between Initialize and Shutdown.
bool BrowserRunning();

}  // namespace cefrt
