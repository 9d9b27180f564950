/*
 * Looks up, stores and exports header fields in a plain list, searched from the front.
 */
#include "platform/cef/runtime/common/net.h"

#include <strings.h>

namespace cefrt {
namespace {
// Equal lengths are required first, so a name never matches a mere prefix of another.
bool SameName(const CefString& a, const CefString& b) {
  return a.length() == b.length() && strncasecmp(a.c_str(), b.c_str(), a.length()) == 0;
}
}  // namespace

CefString Headers::Get(const CefString& name) const {
  for (const auto& [n, v] : fields_)
    if (SameName(n, name)) return v;
  return {};
}

void Headers::Set(const CefString& name, const CefString& value, bool overwrite) {
  if (overwrite) {
    for (auto& [n, v] : fields_) {
      if (SameName(n, name)) {
        v = value;
        return;
      }
    }
  }
  // Reached without `overwrite`, which allows repeated names, or when no field matched.
  fields_.emplace_back(name, value);
}

void Headers::ToMap(CefHeaderMap& map) const {
  map.clear();
  for (const auto& [n, v] : fields_) map.emplace(n, v);
}

}  // namespace cefrt
