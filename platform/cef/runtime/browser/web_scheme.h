#pragma once
// The custom schemes the application registered, served to the web engine by the registered
// scheme handler factories. A request is opened on a worker thread, where the handler may block;
// its body is streamed to the engine as the engine reads it, never held whole.

typedef struct _WebKitWebContext WebKitWebContext;

namespace cefrt {

// Registers every custom scheme of the last start with `context`, its options on the security
// manager.
void RegisterWebSchemes(WebKitWebContext* context);

}  // namespace cefrt
