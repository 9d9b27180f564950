#pragma once
// Process messages to and from their wire form (see cef_wire.h for the layout).

#include <string>

#include "platform/cef/cef_wire.h"

namespace cefrt {

// Empty when an entry cannot be written (dictionaries) or the message is null.
std::string ToWire(CefProcessMessage* message);
CefRefPtr<CefProcessMessage> FromWire(const void* data, size_t size);

}  // namespace cefrt
