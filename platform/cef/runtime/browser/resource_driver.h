#pragma once
// Driving a resource handler as the framework does: Open (or the older ProcessRequest), waiting
// for its callback when it answers later, GetResponseHeaders, then Read until it has nothing more.
// Called off the UI thread: a handler may block, or resume from a thread of its own.

#include <cstdint>

#include "platform/cef/cef_resource.h"

namespace cefrt {

// Opens the request and fills `response` and `length` (-1: unknown). False when the handler
// cancels it, or does not resume within half a minute (then it is cancelled).
bool OpenResource(CefRefPtr<CefResourceHandler> handler, CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                  int64_t& length);
// The next bytes of the body into `buffer`: their number, 0 at its end, -1 when the handler failed
// (a negative count). A handler that asks to be resumed later ends its body there.
int ReadResource(CefRefPtr<CefResourceHandler> handler, char* buffer, int size);

}  // namespace cefrt
