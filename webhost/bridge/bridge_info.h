#pragma once
// A bridge as data: the records of its native-events interface and of the browser messages it acts
// on, which the generic parts (registration, routing, binding, page calls, type declarations) read.

#include <string>
#include <vector>

#include "platform/cef/cef_v8.h"

// One declared parameter of a native event. The type tells the browser process what to expect; the
// entry sent is decided by the value the page passes.
struct TNativeEventParam {
  std::string name;
  std::string typeName;  // "string", "Integer" or "Boolean"
};

// One native event: a procedure with its parameters in declaration order.
struct TNativeEventInfo {
  std::string name;
  std::vector<TNativeEventParam> params;
};

// A native-events interface: its name, the name of its direct parent and its own events in
// declaration order. The interfaces are never implemented; the program only reads these
// declarations, and only those whose direct parent is ICefNativeEvents are exposed to pages.
struct TNativeEventsInfo {
  std::string name;
  std::string parentName;
  std::vector<TNativeEventInfo> events;
};

// The marker parent of every native-events interface. It declares no events.
extern const TNativeEventsInfo ICefNativeEvents;

// How one argument of a page function is made from the browser message's entries.
enum class TPageArgKind {
  String,         // a string from the entry
  Bool,           // a bool from the entry
  Int,            // an int from the entry
  Double,         // a number from the entry
  ArrayBuffer,    // an array buffer with its own copy of the entry's binary value
  StringArray,    // an array of the strings of the entry's list
  FileExtension,  // the extension of the path in the entry (SceneFileExtension)
  XyzObject,      // a plain object {x, y, z} from the entry and the two after it
};

struct TPageArg {
  const char* name;  // the page function's parameter, as page authors see it
  TPageArgKind kind;
  int entry;  // the (first) entry it is made from
};

// One browser message a bridge acts on: its function (compared ignoring case), the exact number of
// entries it needs (-1: any), and its action in the browser's main frame: binding the page's event
// object, or calling the page's function of the same name with `args`.
struct TBrowserFunction {
  const char* name;
  int required;
  bool bindsEvents;
  std::vector<TPageArg> args;
};

// A bridge as data: everything the generic parts (registration, routing, binding, page calls) need.
struct TBridgeInfo {
  const char* className;                  // the target of its browser messages ("<className>.<function>")
  const TNativeEventsInfo* nativeEvents;  // its extension object and events
  const char* webExtName;                 // the page's own event object
  std::vector<TBrowserFunction> functions;
  CefRefPtr<CefV8Handler> (*newHandler)();  // the extension's handler
};
