#pragma once
// Plain functions over native-events descriptions and process message names.

#include <string>

#include "webhost/bridge/bridge_info.h"

// The description of `nativeEvents` when its direct parent is ICefNativeEvents (the name compared
// with letter case); otherwise the empty description, so that nothing else reaches a page.
TNativeEventsInfo GetNativeEventsInfo(const TNativeEventsInfo& nativeEvents);
// The interface name as GetNativeEventsInfo describes it (empty for an indirect interface).
std::string GetNativeEventsName(const TNativeEventsInfo& nativeEvents);

// The JavaScript text of the extension: a global object named after the interface whose members
// each call the native function of the same name with exactly the declared parameters.
std::string BuildExtensionCode(const TNativeEventsInfo& info);

// "<target>.<function>".
std::string MakeMessageName(const std::string& target, const std::string& function);
// The text before the first "."; empty when there is none.
std::string GetMessageTarget(const std::string& name);
// The text after the first "." (further points included); empty when there is none.
std::string GetMessageFunction(const std::string& name);
