#pragma once
// The web engine behind the browser process: WebKitGTK's web context and network session, made
// from the settings on the UI thread when the first browser is (the engine needs the display, the
// framework does not). Its web processes load the framework library as
// their extension, which runs the sub-process module there (renderer/web_process.h).

#include <string>

#include "platform/cef/cef_types.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace cefrt {

// The browser's switch that bounds each web process's memory, in MB (default 3072): a page beyond
// it ends its process, reported as TS_PROCESS_OOM.
constexpr const char* kMemoryLimitSwitch = "web-process-memory-limit";
// The browser's switch that bounds a page's process message to the browser, in MB (default 1024):
// a larger one is refused to the page's script (a RangeError) and reported on the console.
constexpr const char* kMessageLimitSwitch = "process-message-limit";

// At Initialize: `onStarted` gets the context once it is made (to register the schemes with it).
void PrepareWebEngine(void (*onStarted)(WebKitWebContext* context));
// Opens the display and makes the web context and network session from the last start's settings, once.
// False with `error` set when there is no display.
bool StartWebEngine(std::string& error);
// Opens the display browsers are shown on, once; false when there is none (no DISPLAY or
// WAYLAND_DISPLAY). The framework runs without one; only browsers need it.
bool OpenDisplay();
// Lets go of the web context and network session: their web processes end.
void StopWebEngine();
WebKitWebContext* WebContext();
// The sub-process module the web processes run: the sub-process program's path with ".so".
std::string SubProcessModule();
WebKitNetworkSession* WebSession();

}  // namespace cefrt
