#pragma once
// The browser process's end of the media route (see common/media_route.h): an HTTP/1.1 server on
// 127.0.0.1 that answers each GET or HEAD through the handler factory of the scheme it names,
// exactly as the scheme itself answers (its files, statuses, ranges, validators and CORS rules).
// Every path starts with a secret made for this run, which only the web processes are told: no
// other local process can read through it. A connection serves one request (Connection: close).

#include <string>

namespace cefrt {

// The server, started on first use: its base URL ("http://127.0.0.1:PORT/SECRET/"), empty when it
// cannot listen.
std::string MediaServerBase();

}  // namespace cefrt
