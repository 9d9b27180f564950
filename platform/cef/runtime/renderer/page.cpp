/*
 * Pulls scripts out of HTML text with a single forward scan, and resolves the URLs they refer to.
 * ExtractScripts jumps from one "<" to the next, has ReadAttributes move the shared position past
 * each script's start tag, then takes the raw text up to the end tag. The functions keep no state
 * between calls, and malformed input ends a scan early instead of failing.
 */
#include "platform/cef/runtime/renderer/page.h"

#include <algorithm>
#include <cctype>

namespace cefrt {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only `text` is lowered during the comparison, so a needle with a capital letter would never
// match. A `from` past the end is clamped and finds nothing.
size_t FindNoCase(const std::string& text, const std::string& lowerNeedle, size_t from) {
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                        lowerNeedle.begin(), lowerNeedle.end(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == b;
                        });
  return it == text.end() ? std::string::npos : static_cast<size_t>(it - text.begin());
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The attributes of a start tag from `at` (just after the tag name) to its ">"; `at` ends after it.
std::vector<std::pair<std::string, std::string>> ReadAttributes(const std::string& html, size_t& at) {
  std::vector<std::pair<std::string, std::string>> attributes;
  while (at < html.size()) {
    while (at < html.size() && (IsSpace(html[at]) || html[at] == '/')) ++at;
    if (at >= html.size()) break;
    if (html[at] == '>') {
      ++at;
      break;
    }
    size_t nameStart = at;
    while (at < html.size() && !IsSpace(html[at]) && html[at] != '=' && html[at] != '>' && html[at] != '/') ++at;
    std::string name = Lower(html.substr(nameStart, at - nameStart));
    std::string value;
    while (at < html.size() && IsSpace(html[at])) ++at;
    if (at < html.size() && html[at] == '=') {
      ++at;
      while (at < html.size() && IsSpace(html[at])) ++at;
      if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
        char quote = html[at++];
        // A quoted value runs to its matching quote, so a ">" inside it does not end the tag.
        // Without a closing quote it takes the rest of the document.
        size_t end = html.find(quote, at);
        if (end == std::string::npos) end = html.size();
        value = html.substr(at, end - at);
        at = std::min(end + 1, html.size());
      } else {
        // "/" does not end an unquoted value, which keeps src=/js/a.js whole.
        size_t valueStart = at;
        while (at < html.size() && !IsSpace(html[at]) && html[at] != '>') ++at;
        value = html.substr(valueStart, at - valueStart);
      }
    }
    // A stray "=" gives an empty name; its value is still consumed, so the scan moves on, but the
    // pair is dropped.
    if (!name.empty()) attributes.emplace_back(std::move(name), std::move(value));
  }
  return attributes;
}

bool IsClassicScriptType(std::string type) {
  type = Lower(type);
  while (!type.empty() && IsSpace(type.back())) type.pop_back();
  while (!type.empty() && IsSpace(type.front())) type.erase(0, 1);
  // A missing type attribute arrives here as an empty string and counts as classic JavaScript.
  return type.empty() || type == "text/javascript" || type == "application/javascript" ||
         type == "application/ecmascript" || type == "text/ecmascript";
}

}  // namespace

std::vector<PageScript> ExtractScripts(const std::string& html) {
  std::vector<PageScript> scripts;
  size_t at = 0;
  while (at < html.size()) {
    size_t lt = html.find('<', at);
    if (lt == std::string::npos) break;
    // A comment is jumped as a whole, so script tags inside it are not found; an unclosed one
    // hides the rest of the document.
    if (html.compare(lt, 4, "<!--") == 0) {
      size_t end = html.find("-->", lt + 4);
      at = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    // 7 is the length of "<script". The character after it must end the tag name, or "<scripts>"
    // would match too.
    size_t nameEnd = lt + 7;
    if (FindNoCase(html, "<script", lt) != lt || nameEnd > html.size() ||
        (nameEnd < html.size() && !IsSpace(html[nameEnd]) && html[nameEnd] != '>' && html[nameEnd] != '/')) {
      at = lt + 1;
      continue;
    }
    at = nameEnd;
    PageScript script;
    std::string type;
    for (auto& [name, value] : ReadAttributes(html, at)) {
      if (name == "src") script.src = value;
      if (name == "type") type = value;
    }
    script.runnable = IsClassicScriptType(type);
    script.line = 1 + static_cast<int>(std::count(html.begin(), html.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    // The first "</script" ends the text, even inside a string literal of the script, since the
    // text is not parsed as JavaScript here.
    size_t end = FindNoCase(html, "</script", at);
    if (end == std::string::npos) end = html.size();
    script.code = html.substr(at, end - at);
    size_t close = end == html.size() ? end : html.find('>', end);
    at = close == std::string::npos ? html.size() : close + 1;
    scripts.push_back(std::move(script));
  }
  return scripts;
}

std::string ResolveUrl(const std::string& base, const std::string& ref) {
  size_t schemeEnd = ref.find("://");
  if (schemeEnd != std::string::npos && ref.find_first_of("/?#") > schemeEnd) return ref;
  std::string b = base.substr(0, base.find_first_of("?#"));
  size_t originEnd = b.find("://");
  originEnd = originEnd == std::string::npos ? 0 : b.find('/', originEnd + 3);
  if (originEnd == std::string::npos) {
    originEnd = b.size();
    b += '/';
  }
  std::string origin = b.substr(0, originEnd);
  std::string path = ref.rfind('/', 0) == 0 ? ref : b.substr(originEnd, b.rfind('/') + 1 - originEnd) + ref;
  // The query and fragment of `ref` take no part in the dot segments.
  size_t tailAt = path.find_first_of("?#");
  std::string tail = tailAt == std::string::npos ? "" : path.substr(tailAt);
  path = path.substr(0, tailAt);
  std::vector<std::string> segments;
  size_t i = 1;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string segment = path.substr(i, slash - i);
    bool last = slash == path.size();
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      // A final ".." names a folder, so an empty segment keeps the trailing slash: "/a/b/.."
      // becomes "/a/".
      if (last) segments.emplace_back();
    } else if (segment == ".") {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    i = slash + 1;
  }
  std::string out = origin;
  for (const std::string& s : segments) out += "/" + s;
  if (segments.empty()) out += "/";
  return out + tail;
}

bool IsRunnableScriptMime(const std::string& mime) {
  std::string m = Lower(mime);
  return !(m.rfind("image/", 0) == 0 || m.rfind("audio/", 0) == 0 || m.rfind("video/", 0) == 0 || m == "text/csv");
}

}  // namespace cefrt
