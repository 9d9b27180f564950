/*
 * Lower-cases and compares ASCII text independently of the locale, and cuts the executable's path
 * down to its folder.
 */
#include "platform/os/os.h"

#include <algorithm>

namespace os {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

NativeString ExecutableFolder() {
  const NativeString path = ExecutablePath();
#ifdef _WIN32
  if (path.empty()) return L".\\";
  return path.substr(0, path.find_last_of(L"\\/") + 1);
#else
  if (path.empty()) return "./";
  // Adding 1 keeps the separator: "/opt/x/tool" gives "/opt/x/".
  return path.substr(0, path.find_last_of('/') + 1);
#endif
}

}  // namespace os
