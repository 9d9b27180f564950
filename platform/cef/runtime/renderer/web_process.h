#pragma once
// A render process inside the web engine's own web process. The engine starts its web processes
// itself and loads our extension (the framework library) into each; the extension loads the
// application's sub-process module and runs its entry on a thread of its own, with the switches a
// render process gets, so that the application's own start-up (CefExecuteProcess with its
// application object) provides the render-process handler. The entry's render process hands the
// application over to the engine's main thread, where the pages live: every render-side callback
// runs there, and the entry blocks as long as the web process runs.

#include <glib.h>

#include "platform/cef/cef_app.h"

typedef struct _WebKitWebProcessExtension WebKitWebProcessExtension;

namespace cefrt {

// The extension's start, on the web process's main thread.
void StartWebProcess(WebKitWebProcessExtension* extension, GVariant* data);
// True in a web process our extension started in.
bool InWebProcess();
// The render process of the module's entry, on the entry's thread: hands `application` to the main
// thread and blocks while the web process runs.
int RunWebRenderProcess(CefRefPtr<CefApp> application);

}  // namespace cefrt
