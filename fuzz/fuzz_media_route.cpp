// The path of a request to the media route, as any local process may send it: a path it takes names
// exactly the file its token was made for, so making the route URL again gives the very same path.
#include <cstdlib>
#include <string>

#include "platform/cef/runtime/common/media_route.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string rest(reinterpret_cast<const char*>(data), size);
  const std::string secret = "fuzzing secret";
  const std::string url = cefrt::UrlOfMediaRoute(rest, secret, -1);
  if (url.empty()) return 0;
  const std::string expiry = rest.substr(0, rest.find('-'));
  const std::string again = cefrt::MediaRouteUrl("/", secret, url, std::stoll(expiry));
  if (again != "/" + rest) std::abort();
  return 0;
}
