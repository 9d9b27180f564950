#pragma once
// The engine plays <audio> and <video> only from the network: the answer of a custom scheme ends
// in MEDIA_ERR_SRC_NOT_SUPPORTED, however right it is. So a web process sends a media request of one
// of the application's own schemes to the browser process instead, over loopback HTTP, where the
// scheme's own handler answers it (see browser/media_server.h). These are the two ends' URLs: the
// scheme's ("app://ui/intro.webm") and the route's ("http://127.0.0.1:PORT/SECRET/app/ui/intro.webm").

#include <string>
#include <string_view>

namespace cefrt {

// Whether a URL names a media file, by its path's extension (.wav, .mp3, .ogg, .webm, .mp4, ...).
bool IsMediaUrl(std::string_view url);
// The route's URL for `url` under `base` (which ends with "/"); empty for a URL without a scheme.
std::string MediaRouteUrl(std::string_view base, std::string_view url);
// The scheme's URL for the part of a route's URL after its base ("app/ui/intro.webm":
// "app://ui/intro.webm"); empty when it names no scheme.
std::string UrlOfMediaRoute(std::string_view rest);

}  // namespace cefrt
