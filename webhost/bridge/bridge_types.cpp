#include "webhost/bridge/bridge_types.h"

#include <string_view>

namespace {

// The declared types of native-event parameters, as TypeScript has them.
std::string EventParamType(const std::string& declared) {
  if (declared == "Integer") return "number";
  if (declared == "Boolean") return "boolean";
  return "string";
}

std::string PageArgType(TPageArgKind kind) {
  switch (kind) {
    case TPageArgKind::String:
    case TPageArgKind::FileExtension: return "string";
    case TPageArgKind::Bool: return "boolean";
    case TPageArgKind::Int:
    case TPageArgKind::Double: return "number";
    case TPageArgKind::ArrayBuffer: return "ArrayBuffer";
    case TPageArgKind::StringArray: return "string[]";
    case TPageArgKind::XyzObject: return "{ x: number; y: number; z: number }";
  }
  return "unknown";
}

// The type name of the page's event object: its name with a capital first letter.
std::string EventObjectType(std::string_view webExtName) {
  std::string type(webExtName);
  if (!type.empty() && type[0] >= 'a' && type[0] <= 'z') type[0] = static_cast<char>(type[0] - 'a' + 'A');
  return type;
}

}  // namespace

std::string TypesFileName(const TBridgeInfo& bridge) { return std::string(bridge.ClassName) + ".d.ts"; }

std::string TypeDeclarations(const TBridgeInfo& bridge) {
  const TNativeEventsInfo& events = *bridge.NativeEvents;
  const std::string pageType = std::string(bridge.ClassName) + "Page";
  std::string out;
  out += "// The " + std::string(bridge.ClassName) + " bridge, for its page's scripts. Generated from the web\n";
  out += "// host's bridge registry by bridge_types: do not edit.\n\n";

  out += "/** The native events the page raises: the extension object \"" + events.Name + "\". */\n";
  out += "interface " + events.Name + " {\n";
  for (const TNativeEventInfo& event : events.Events) {
    out += "  " + event.Name + "(";
    for (size_t i = 0; i < event.Params.size(); ++i)
      out += (i ? ", " : "") + event.Params[i].Name + ": " + EventParamType(event.Params[i].TypeName);
    out += "): void;\n";
  }
  out += "}\ndeclare const " + events.Name + ": " + events.Name + ";\n\n";

  out += "/**\n * The page's event object \"" + std::string(bridge.WebExtName) +
         "\": its keys name the events the page raises. Each is null\n"
         " * until the host binds it to the extension object's member of the same key.\n */\n";
  out += "type " + EventObjectType(bridge.WebExtName) + " = { [Event in keyof " + events.Name + "]?: " + events.Name +
         "[Event] | null };\n\n";

  out +=
      "/** The page functions the host calls (its messages \"" + std::string(bridge.ClassName) + ".<function>\"). */\n";
  out += "interface " + pageType + " {\n";
  for (const TBrowserFunction& function : bridge.Functions) {
    if (function.BindsEvents) continue;
    out += "  " + std::string(function.Name) + "(";
    for (size_t i = 0; i < function.Args.size(); ++i)
      out += std::string(i ? ", " : "") + function.Args[i].Name + ": " + PageArgType(function.Args[i].Kind);
    out += "): void;\n";
  }
  out += "}\n";
  return out;
}
