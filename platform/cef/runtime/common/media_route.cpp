/*
 * Turns a custom-scheme URL into an HTTP route URL carrying an expiry and a keyed token, and back
 * again. The way back keeps no table of issued routes: it rebuilds the original URL from the path,
 * computes the token afresh and compares. Both directions must therefore feed the same text to the
 * hash.
 */
#include "platform/cef/runtime/common/media_route.h"

#include <glib.h>

#include <cctype>

namespace cefrt {

namespace {

bool SchemeName(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

bool IsMediaUrl(std::string_view url) {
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

namespace {

std::string Token(std::string_view secret, std::int64_t expiry, std::string_view url) {
  const std::string text = std::to_string(expiry) + " " + std::string(url);
  gchar* hex = g_compute_hmac_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(secret.data()), secret.size(),
                                       reinterpret_cast<const guchar*>(text.data()), text.size());
  // Keeps the first 32 of the 64 hex digits, which is 128 bits.
  std::string token(hex, 32);
  g_free(hex);
  return token;
}

// Whether `a` and `b` are the same, in a time that does not depend on where they differ.
bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace

std::string MediaRouteUrl(std::string_view base, std::string_view secret, std::string_view url, std::int64_t expiry) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos || !SchemeName(url.substr(0, colon))) return {};
  return std::string(base) + std::to_string(expiry) + "-" + Token(secret, expiry, url) + "/" +
         std::string(url.substr(0, colon)) + "/" + std::string(url.substr(colon + 3));
}

std::string UrlOfMediaRoute(std::string_view rest, std::string_view secret, std::int64_t now) {
  const size_t end = rest.find('/');
  const std::string_view head = rest.substr(0, end);  // "EXPIRY-TOKEN"
  // At most 18 digits are accepted, so the sum below stays under 10^18 and cannot overflow 64
  // bits.
  const size_t dash = head.find('-');
  // One way to write each: no leading zero.
  if (end == std::string_view::npos || dash == std::string_view::npos || dash == 0 || dash > 18 ||
      (dash > 1 && head[0] == '0'))
    return {};
  std::int64_t expiry = 0;
  for (char c : head.substr(0, dash)) {
    if (c < '0' || c > '9') return {};
    expiry = expiry * 10 + (c - '0');
  }
  // The expiry second itself still counts: 1000 passes at 1000 and fails at 1001.
  if (now >= 0 && now > expiry) return {};
  const std::string_view token = head.substr(dash + 1), path = rest.substr(end + 1);
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos || !SchemeName(path.substr(0, slash))) return {};
  std::string url = std::string(path.substr(0, slash)) + "://" + std::string(path.substr(slash + 1));
  return Same(token, Token(secret, expiry, url)) ? url : std::string();
}

}  // namespace cefrt
