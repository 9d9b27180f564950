#include "webhost/bridge/bridge_types.h"

#include <string_view>
#include <vector>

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

// The entries of the host's message for `function`, as the host sends them: the page function's
// parameters are made from them, and need not be one for one (a path gives its extension too).
std::string MessageEntries(const TBridgeInfo& bridge, const TBrowserFunction& function) {
  const std::string message = std::string(bridge.className) + "." + function.name;
  if (function.required < 0) return "The host's message " + message + " may carry any entries.";
  std::vector<std::string> kinds(size_t(function.required), "any");
  for (const TPageArg& arg : function.args) {
    const char* kind = "any";
    switch (arg.kind) {
      case TPageArgKind::String:
      case TPageArgKind::FileExtension: kind = "string"; break;
      case TPageArgKind::Bool: kind = "bool"; break;
      case TPageArgKind::Int: kind = "int"; break;
      case TPageArgKind::Double:
      case TPageArgKind::XyzObject: kind = "double"; break;
      case TPageArgKind::ArrayBuffer: kind = "binary"; break;
      case TPageArgKind::StringArray: kind = "list of strings"; break;
    }
    const size_t span = arg.kind == TPageArgKind::XyzObject ? 3 : 1;
    for (size_t k = 0; k < span && size_t(arg.entry) + k < kinds.size(); ++k) kinds[size_t(arg.entry) + k] = kind;
  }
  std::string text = "The host's message " + message + " carries exactly " + std::to_string(kinds.size()) +
                     (kinds.size() == 1 ? " entry" : " entries");
  for (size_t i = 0; i < kinds.size(); ++i) text += (i ? ", " : ": ") + kinds[i];
  return text + ".";
}

// The type name of the page's event object: its name with a capital first letter.
std::string EventObjectType(std::string_view webExtName) {
  std::string type(webExtName);
  if (!type.empty() && type[0] >= 'a' && type[0] <= 'z') type[0] = static_cast<char>(type[0] - 'a' + 'A');
  return type;
}

}  // namespace

std::string TypesFileName(const TBridgeInfo& bridge) { return std::string(bridge.className) + ".d.ts"; }

std::string TypeDeclarations(const TBridgeInfo& bridge) {
  const TNativeEventsInfo& events = *bridge.nativeEvents;
  const std::string pageType = std::string(bridge.className) + "Page";
  std::string out;
  out += "// The " + std::string(bridge.className) + " bridge, for its page's scripts. Generated from the web\n";
  out += "// host's bridge registry by bridge_types: do not edit.\n\n";

  out += "/** The native events the page raises: the extension object \"" + events.name + "\". */\n";
  out += "interface " + events.name + " {\n";
  for (const TNativeEventInfo& event : events.events) {
    out += "  " + event.name + "(";
    for (size_t i = 0; i < event.params.size(); ++i)
      out += (i ? ", " : "") + event.params[i].name + ": " + EventParamType(event.params[i].typeName);
    out += "): void;\n";
  }
  out += "}\ndeclare const " + events.name + ": " + events.name + ";\n\n";

  out += "/**\n * The page's event object \"" + std::string(bridge.webExtName) +
         "\": its keys name the events the page raises. Each is null\n"
         " * until the host binds it to the extension object's member of the same key.\n */\n";
  out += "type " + EventObjectType(bridge.webExtName) + " = { [Event in keyof " + events.name + "]?: " + events.name +
         "[Event] | null };\n\n";

  out +=
      "/** The page functions the host calls (its messages \"" + std::string(bridge.className) + ".<function>\"). */\n";
  out += "interface " + pageType + " {\n";
  for (const TBrowserFunction& function : bridge.functions) {
    if (function.bindsEvents) continue;
    out += "  /** " + MessageEntries(bridge, function) + " */\n";
    out += "  " + std::string(function.name) + "(";
    for (size_t i = 0; i < function.args.size(); ++i)
      out += std::string(i ? ", " : "") + function.args[i].name + ": " + PageArgType(function.args[i].kind);
    out += "): void;\n";
  }
  out += "}\n";
  return out;
}
