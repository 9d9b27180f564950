/*
 * Turns request URLs into file paths by two routes. MapAppUrl drops the host and puts the decoded
 * path under a given root, refusing names that climb, while GrantedFileOfUrl accepts a single host
 * and hands the decoded path to GrantablePath, which resolves ".." instead of refusing it. Both
 * cut query and fragment before DecodeUrlPath runs, so an escaped "?" or "#" stays part of a file
 * name. Both answer a refusal with an empty string; DecodeUrlPath uses nullopt, because an empty
 * path is a valid result there.
 */
#include "webhost/scheme/app_url.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/os/os.h"

namespace mvcef {

namespace {

// Gives -1 for anything but a hexadecimal digit, so a caller must test the sign before it
// calculates with the result.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  // Stands on the first byte of a sequence at each pass. A continuation byte found there (0x80 to
  // 0xBF) fits none of the lead patterns and fails.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    // The smallest code point that needs this many bytes; a lower result is an overlong form. C0
    // AE gives 0x2E, a dot, which is below 0x80 and refused.
    unsigned min;
    unsigned cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      // Leads F5 to F7 pass this mask too; the upper limit after the loop refuses them.
      extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= extra) return false;  // cut off
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // F4 90 80 80 gives 0x110000, just past the limit, and ED A0 80 gives 0xD800, the first
    // surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> DecodeUrlPath(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      // Tested before the hexadecimal form and consumed whole: "%%41" gives "%41", not "%A".
      if (i + 1 < encoded.size() && encoded[i + 1] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
      if (i + 2 >= encoded.size() || HexValue(encoded[i + 1]) < 0 || HexValue(encoded[i + 2]) < 0) {
        return std::nullopt;
      }
      out.push_back(static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  // Checked on the whole result, since one character can be spread over several escapes, as in
  // "%C3%A4".
  if (out.find('\0') != std::string::npos || !IsValidUtf8(out)) return std::nullopt;
  return out;
}

std::string MapAppUrl(std::string_view url, const std::string& root) {
  std::string_view s = url;
  if (auto q = s.find('?'); q != std::string_view::npos) s = s.substr(0, q);
  if (auto h = s.find('#'); h != std::string_view::npos) s = s.substr(0, h);
  if (auto scheme = s.find("://"); scheme != std::string_view::npos) s.remove_prefix(scheme + 3);
  if (auto slash = s.find('/'); slash != std::string_view::npos) {
    s.remove_prefix(slash + 1);  // the host name, whatever it is
  } else {
    s = {};
  }
  std::optional<std::string> decoded = DecodeUrlPath(s);
  if (!decoded) return {};
  for (char& c : *decoded) {
    if (c == '/') c = '\\';
  }
  // Checked after decoding, so encoded dots and separators are caught too. Windows ignores blanks
  // and dots at a name's end, so ". ." or "..." would climb there as ".." does.
  for (size_t start = 0; start <= decoded->size();) {
    // The last segment has no separator after it, so min turns npos into the length. An empty
    // segment, as after a trailing separator, holds no dots and passes.
    size_t end = std::min(decoded->find('\\', start), decoded->size());
    const std::string_view segment = std::string_view(*decoded).substr(start, end - start);
    // Both conditions must hold: "notes.." passes because of its letters and a lone "." because it
    // stays in its folder, while ". ." is refused.
    if (segment.find_first_not_of(". ") == std::string_view::npos &&
        std::count(segment.begin(), segment.end(), '.') >= 2)
      return {};
    start = end + 1;
  }
  return root + *decoded;
}

// The dot is part of the key, so "html" gets the fallback. No extension occurs twice in the table,
// so the order of its rows does not matter.
std::string MimeTypeFromExtension(std::string_view extension) {
  struct Row {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Row kTable[] = {
      {".html", "text/html"},        {".htm", "text/html"},         {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},          {".json", "application/json"},
      {".map", "application/json"},  {".wasm", "application/wasm"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},         {".webp", "image/webp"},       {".ico", "image/x-icon"},
      {".bmp", "image/bmp"},         {".ktx2", "image/ktx2"},       {".woff", "font/woff"},
      {".woff2", "font/woff2"},      {".ttf", "font/ttf"},          {".otf", "font/otf"},
      {".glb", "model/gltf-binary"}, {".gltf", "model/gltf+json"},  {".txt", "text/plain"},
      {".xml", "application/xml"},   {".wav", "audio/wav"},         {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},         {".oga", "audio/ogg"},         {".m4a", "audio/mp4"},
      {".webm", "video/webm"},       {".mp4", "video/mp4"},         {".ogv", "video/ogg"},
      {".vtt", "text/vtt"},
  };
  for (const Row& row : kTable) {
    if (os::SameTextIgnoringCase(extension, row.extension)) {
      return std::string(row.type);
    }
  }
  return "application/octet-stream";
}

std::string PathExtension(std::string_view path) {
  const auto dot = path.rfind('.');
  // In "C:\Web\a.b\README" the last dot belongs to a folder; the "\" found after it shows that.
  if (dot == std::string_view::npos || path.find_first_of("\\/:", dot) != std::string_view::npos) return {};
  return std::string(path.substr(dot));
}

namespace {
constexpr std::string_view kGrantedHost = "disk";
}

// Looks at the host without decoding the path, so true does not promise that GrantedFileOfUrl
// finds a file name.
bool IsGrantedFileUrl(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  const std::string_view rest = url.substr(scheme + 3);
  const std::string_view host = rest.substr(0, rest.find('/'));
  return os::SameTextIgnoringCase(std::string(host), std::string(kGrantedHost));
}

std::string GrantedFileOfUrl(std::string_view url) {
  if (!IsGrantedFileUrl(url)) return {};
  url = url.substr(0, url.find_first_of("?#"));
  // The inner find cannot fail, because IsGrantedFileUrl found "://" after the same cut. Adding 3
  // skips the slashes of the scheme itself.
  const size_t slash = url.find('/', url.find("://") + 3);
  if (slash == std::string_view::npos) return {};
  std::optional<std::string> decoded = DecodeUrlPath(url.substr(slash + 1));
  if (!decoded || decoded->empty()) return {};
#ifdef _WIN32
  return GrantablePath(*decoded);  // "C:/m/a.obj", "//server/share/a.obj"
#else
  // The slash that ended the host was cut off with it and is put back to make the path absolute.
  return GrantablePath("/" + *decoded);
#endif
}

// Works on the text alone: the file need not exist, links are not followed and letter case stays.
// A path already in this form comes back unchanged.
std::string GrantablePath(std::string_view path) {
  std::string p(path);
#ifdef _WIN32
  for (char& c : p)
    if (c == '/') c = '\\';
  // "C:" and "C:x" depend on the drive's current folder, so a separator must follow the colon.
  const bool drive = p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\';
  const bool unc = p.size() >= 3 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\';
  if (!drive && !unc) return {};
  const size_t start = drive ? 3 : 2;
  const char separator = '\\';
#else
  if (p.empty() || p[0] != '/') return {};
  const size_t start = 1;
  const char separator = '/';
#endif
  // The segments after the start, "." dropped and ".." taking the one before it (never above the
  // start).
  std::vector<std::string> segments;
  size_t at = start;
  // With "<=" a trailing separator yields one last empty segment, which is dropped: "/a/" becomes
  // "/a".
  while (at <= p.size()) {
    size_t end = p.find(separator, at);
    if (end == std::string::npos) end = p.size();
    const std::string segment = p.substr(at, end - at);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = end + 1;
  }
  std::string out = p.substr(0, start);
  for (size_t i = 0; i < segments.size(); ++i) out += (i ? std::string(1, separator) : std::string()) + segments[i];
  // A bare root such as "C:\" or "/" leaves no segments and names no file, so it counts as empty.
  return segments.empty() ? std::string() : out;
}

std::string AppOrigin(std::string_view origin) {
  constexpr std::string_view kScheme = "app://";
  if (origin.size() <= kScheme.size()) return {};
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(origin[i])) != kScheme[i]) return {};
  // A host and perhaps a port; nothing that could split the header or pass for a path.
  for (char c : origin.substr(kScheme.size()))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != ':') return {};
  return std::string(origin);
}

}  // namespace mvcef
