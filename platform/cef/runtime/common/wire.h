#pragma once
// Process messages to and from their wire form (see cef_wire.h for the layout).

#include <memory>
#include <string>

#include "platform/cef/cef_wire.h"

namespace cefrt {

// Empty when an entry cannot be written (dictionaries) or the message is null.
std::string ToWire(CefProcessMessage* message);
// The same in two steps, for a buffer of the caller's: the wire form's size (0 when it cannot be
// written), then the form itself into `buffer` of that size (false when it does not fit).
size_t WireSize(CefProcessMessage* message);
bool WriteWire(CefProcessMessage* message, char* buffer, size_t size);
// Or appended to the file `fd`, `size` bytes (false when the form is not that size or a write fails).
bool WriteWire(CefProcessMessage* message, int fd, size_t size);
// Writes all `size` bytes at `data` to the file `fd`; false when a write fails.
bool AppendToFile(int fd, const void* data, size_t size);
CefRefPtr<CefProcessMessage> FromWire(const void* data, size_t size);
// The same for bytes in a read-only region that `region` keeps alive: large binaries stay there,
// referenced, not copied.
CefRefPtr<CefProcessMessage> FromWire(const void* data, size_t size, std::shared_ptr<const void> region);

}  // namespace cefrt
