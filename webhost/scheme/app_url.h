#pragma once
// Mapping "app" URLs to files under the app root, and the file types served. Pure functions, safe to
// call from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace mvcef {

// Decodes a URL path: "%XX" is one byte, "%%" is "%", everything else stands for itself ("+"
// too: only "%20" is a blank in a path). Nothing when a "%" is followed by neither "%" nor two
// hexadecimal digits, when the bytes are not valid UTF-8, or when they hold a NUL (the operating
// system would see a shorter path than the one checked).
std::optional<std::string> DecodeUrlPath(std::string_view encoded);

// The file an "app" URL names under `root` (which ends with a separator): query and fragment
// cut, scheme and host removed, the rest decoded, "/" turned into "\", and appended to root.
// Empty when the path cannot be decoded or one of its names climbs: "..", or dots and blanks alone
// with two dots or more (as Windows reads them); "a..b.txt" is a name like any other.
std::string MapAppUrl(std::string_view url, const std::string& root);

// The MIME type served for a file extension (its leading "." included), compared without regard
// to the case of ASCII letters; "application/octet-stream" for any other extension or none.
std::string MimeTypeFromExtension(std::string_view extension);

// The extension of a path: from its last "." on, provided no separator or drive colon follows
// that "."; empty otherwise.
std::string PathExtension(std::string_view path);

// True for a URL of granted files (app://disk/..., the host without regard to letter case).
bool IsGrantedFileUrl(std::string_view url);
// The absolute path an app://disk/ URL names, in the platform's form (see GrantablePath); empty for
// any other URL or one that cannot be decoded.
std::string GrantedFileOfUrl(std::string_view url);
// `path` as grants are kept and compared: absolute, with "." and ".." segments resolved and
// doubled separators made one, in the platform's form ("\" on Windows, where "C:\..." and UNC
// "\\server\share\..." count; "/" elsewhere). Empty for a relative or empty path.
std::string GrantablePath(std::string_view path);

// `origin` (a request's Origin header) when it is an origin of the "app" scheme, as a page's origin
// is written ("app://host", letters of the scheme in any case); empty for any other origin, an
// opaque one ("null") or none.
std::string AppOrigin(std::string_view origin);

}  // namespace mvcef
