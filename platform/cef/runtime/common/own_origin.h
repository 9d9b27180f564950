#pragma once
// Which pages are the application's own: those whose document's origin has a scheme that the
// application serves itself, through a scheme handler factory ("app"). Only they hold the
// application's extensions and may raise its native events; the rest of the web (http, file, and
// every opaque origin: data:, sandboxed frames, their blob: URLs) is foreign.

#include <string>
#include <vector>

namespace cefrt {

// The scheme of an origin or URL ("app" of "app://ui" and of "app://ui/x.html"), in ASCII lower
// case; empty for an opaque origin ("null") or a text that has no "scheme://".
std::string OriginScheme(const std::string& originOrUrl);

// True when `originOrUrl` has one of `ownSchemes` (given in lower case).
bool IsOwnOrigin(const std::string& originOrUrl, const std::vector<std::string>& ownSchemes);

}  // namespace cefrt
