/*
 * Turns native-events descriptions into extension script and joins or splits message names at the
 * dot, keeping no state between calls.
 */
#include "webhost/bridge/MvCefUtils.h"

#include <algorithm>

const TNativeEventsInfo ICefNativeEvents{"ICefNativeEvents", "", {}};

namespace {
constexpr const char* kNativeEventsParent = "ICefNativeEvents";
}

TNativeEventsInfo GetNativeEventsInfo(const TNativeEventsInfo& nativeEvents) {
  if (nativeEvents.parentName != kNativeEventsParent) return {};
  return nativeEvents;
}

std::string GetNativeEventsName(const TNativeEventsInfo& nativeEvents) {
  // Only the name is needed: no copy of the events.
  return nativeEvents.parentName == kNativeEventsParent ? nativeEvents.name : std::string();
}

std::string BuildExtensionCode(const TNativeEventsInfo& info) {
  std::string code = "var " + info.name + " = {}; (function() { ";
  for (const TNativeEventInfo& event : info.events) {
    std::string params;
    for (const TNativeEventParam& param : event.params) {
      // Still empty before the first name, so parameters a and b give "a, b" without a leading
      // comma.
      if (!params.empty()) params += ", ";
      params += param.name;
    }
    code += info.name + "." + event.name + " = function(" + params + ") { ";
    // Declared inside each wrapper, so the bare native name stays local and a page reaches it only
    // through the interface object.
    code += "   native function " + event.name + "(); ";
    code += "   return " + event.name + "(" + params + "); };";
    code += " ";
  }
  code += "})(); ";
  return code;
}

std::string MakeMessageName(const std::string& target, const std::string& function) { return target + "." + function; }

std::string GetMessageTarget(const std::string& name) {
  size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

std::string GetMessageFunction(const std::string& name) {
  // "A.DoFilePreview.x" gives "DoFilePreview.x"; "t." gives an empty text, since substr accepts a
  // start equal to the length.
  size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
