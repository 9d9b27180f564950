#pragma once
// The web engine behind the browser process: WebKitGTK's web context and network session, made at
// Initialize from the settings, on the UI thread. Its web processes load the framework library as
// their extension, which runs the sub-process module there (renderer/web_process.h).

#include <string>

#include "platform/cef/cef_types.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace cefrt {

// Whether browsers run on the web engine. While the first runtime is still beside it, the engine
// is chosen with MORVIA_CEF_ENGINE=webkit.
bool WebEngineSelected();

// Opens the display and makes the context and session. False with `error` set when there is no
// display to open.
bool StartWebEngine(const CefSettings& settings, std::string& error);
// Lets go of the context and session: their web processes end.
void StopWebEngine();
WebKitWebContext* WebContext();
WebKitNetworkSession* WebSession();

}  // namespace cefrt
