#pragma once
// The custom schemes the application registered, served to the web engine by the registered
// scheme handler factories. A request is opened on a worker thread, where the handler may block;
// its body is streamed to the engine as the engine reads it, never held whole.

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace cefrt {

// Registers every custom scheme of the last start with `context`, its options on the security
// manager, and every scheme a factory is registered for.
void RegisterWebSchemes(WebKitWebContext* context);
// A factory was registered for `scheme` (on the UI thread): the engine, once running, gets the
// scheme too. Schemes the engine serves itself (http, file, ...) stay its own.
void AddWebScheme(const std::string& scheme);

}  // namespace cefrt
