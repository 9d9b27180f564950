/*
 * Takes the scheme from the text before the first "://" and looks it up in the given list. A text
 * without a well-formed scheme yields an empty one, which never matches, whatever the list holds.
 */
#include "platform/cef/runtime/common/own_origin.h"

#include <algorithm>

namespace cefrt {
namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool SchemeCharacter(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

}  // namespace

std::string OriginScheme(const std::string& originOrUrl) {
  const size_t end = originOrUrl.find("://");
  if (end == std::string::npos || end == 0) return {};
  for (size_t i = 0; i < end; ++i)
    if (!SchemeCharacter(originOrUrl[i], i == 0)) return {};
  return Lower(originOrUrl.substr(0, end));
}

bool IsOwnOrigin(const std::string& originOrUrl, const std::vector<std::string>& ownSchemes) {
  const std::string scheme = OriginScheme(originOrUrl);
  return !scheme.empty() && std::find(ownSchemes.begin(), ownSchemes.end(), scheme) != ownSchemes.end();
}

}  // namespace cefrt
