#pragma once
// The engine plays <audio> and <video> only from the network: the answer of a custom scheme ends
// in MEDIA_ERR_SRC_NOT_SUPPORTED, however right it is. So a web process sends a media request of one
// of the application's own schemes to the browser process instead, over loopback HTTP, where the
// scheme's own handler answers it (see browser/media_server.h). These are the two ends' URLs: the
// scheme's ("app://ui/intro.webm") and the route's ("http://127.0.0.1:PORT/EXPIRY-TOKEN/app/ui/intro.webm").

#include <cstdint>
#include <string>
#include <string_view>

namespace cefrt {

// Whether a URL names a media file, by its path's extension (.wav, .mp3, .ogg, .webm, .mp4, ...).
bool IsMediaUrl(std::string_view url);

// A route URL is good for the one file it names, for a short while: its first path part is
// "EXPIRY-TOKEN", EXPIRY the second of the real-time clock it ends with, TOKEN a keyed hash of
// EXPIRY and the file's URL under the run's secret, which only the browser and the web processes
// know. One that a script reads (an element's currentSrc, resource timing) opens nothing else, and
// not for long; the web process makes a new one for each request of the player's.
constexpr std::int64_t kMediaRouteSeconds = 120;
// The route's URL for `url` under `base` ("http://127.0.0.1:PORT/"), good until `expiry`; empty for
// a URL without a scheme.
std::string MediaRouteUrl(std::string_view base, std::string_view secret, std::string_view url, std::int64_t expiry);
// The scheme's URL that the part of a route's URL after its base names ("EXPIRY-TOKEN/app/ui/intro.webm":
// "app://ui/intro.webm"), when its token is `secret`'s for it and it has not expired at `now` (a
// negative `now`: whenever); empty otherwise.
std::string UrlOfMediaRoute(std::string_view rest, std::string_view secret, std::int64_t now);

}  // namespace cefrt
