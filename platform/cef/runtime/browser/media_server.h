#pragma once
// The browser process's end of the media route (see common/media_route.h): an HTTP/1.1 server on
// 127.0.0.1 that answers each GET or HEAD through the handler factory of the scheme it names,
// exactly as the scheme itself answers (its files, statuses, ranges, validators and CORS rules).
// Every route URL holds a token for the one file it names, good for a short while, made with a
// secret of this run's that only the web processes are told (common/media_route.h): no other local
// process, and no script that reads such a URL, can read anything else through it. Only requests
// for the route's own Host are answered. A connection serves one request (Connection: close).

#include <string>

namespace cefrt {

// The server, started on first use: its base URL ("http://127.0.0.1:PORT/"), empty when it cannot
// listen.
std::string MediaServerBase();
// The run's secret the route URLs' tokens are made with (once the server has started).
std::string MediaServerSecret();

}  // namespace cefrt
