/*
 * Recognises media URLs by extension and maps a URL to its loopback route and back. The mapping
 * moves the scheme into the first path segment and leaves the rest as it is, and both directions
 * use SchemeName to refuse what is no scheme.
 */
#include "platform/cef/runtime/common/media_route.h"

#include <cctype>

namespace cefrt {

namespace {

// A letter, then letters, digits, '+', '-' or '.'; this turns away an empty segment and "..".
bool SchemeName(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

bool IsMediaUrl(std::string_view url) {
  // Without this cut, "page?file=x.mp4" would pass as media.
  url = url.substr(0, url.find_first_of("?#"));
  const size_t dot = url.rfind('.');
  if (dot == std::string_view::npos || url.find('/', dot) != std::string_view::npos) return false;
  std::string extension;
  for (char c : url.substr(dot + 1)) extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* media :
       {"wav", "mp3", "ogg", "oga", "opus", "flac", "m4a", "aac", "webm", "mp4", "m4v", "ogv", "mov", "mkv"})
    if (extension == media) return true;
  return false;
}

std::string MediaRouteUrl(std::string_view base, std::string_view url) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos || !SchemeName(url.substr(0, colon))) return {};
  return std::string(base) + std::string(url.substr(0, colon)) + "/" + std::string(url.substr(colon + 3));
}

std::string UrlOfMediaRoute(std::string_view rest) {
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos || !SchemeName(rest.substr(0, slash))) return {};
  return std::string(rest.substr(0, slash)) + "://" + std::string(rest.substr(slash + 1));
}

}  // namespace cefrt
