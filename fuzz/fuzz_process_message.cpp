// The wire form of process messages, as it arrives from a web process: anything it accepts must
// encode back to the very same bytes (the form is strict, so there is one way to write each message).
#include <cstdlib>
#include <cstring>

#include "platform/cef/runtime/common/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CefRefPtr<CefProcessMessage> message = cefrt::FromWire(data, size);
  if (!message) return 0;
  std::string again = cefrt::ToWire(message.get());
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
  return 0;
}
