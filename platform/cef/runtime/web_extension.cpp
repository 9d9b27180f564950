// The library as the web engine's web process extension: the engine loads it into every web
// process it starts for our browsers (see renderer/web_process.h).
#include <webkit/webkit-web-process-extension.h>

#include "platform/cef/runtime/renderer/web_process.h"

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* data) {
  cefrt::StartWebProcess(extension, const_cast<GVariant*>(data));
}
