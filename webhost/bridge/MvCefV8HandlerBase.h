#pragma once
// What both bridges share: the description of a native-events interface, the V8 handler base, and
// the two directions of a bridge (page calls to process messages, browser messages to page calls).

#include <functional>
#include <string>
#include <vector>

#include "platform/cef/cef_browser.h"
#include "platform/cefcomponent/handler_bases.h"

// One declared parameter of a native event. The type tells the browser process what to expect; the
// entry sent is decided by the value the page passes.
struct TNativeEventParam {
  std::string Name;
  std::string TypeName;  // "string", "Integer" or "Boolean"
};

// One native event: a procedure with its parameters in declaration order.
struct TNativeEventInfo {
  std::string Name;
  std::vector<TNativeEventParam> Params;
};

// A native-events interface: its name, the name of its direct parent and its own events in
// declaration order. The interfaces are never implemented; the program only reads these
// declarations, and only those whose direct parent is ICefNativeEvents are exposed to pages.
struct TNativeEventsInfo {
  std::string Name;
  std::string ParentName;
  std::vector<TNativeEventInfo> Events;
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
  const char* Name;  // the page function's parameter, as page authors see it
  TPageArgKind Kind;
  int Entry;  // the (first) entry it is made from
};

// One browser message a bridge acts on: its function (compared ignoring case), the exact number of
// entries it needs (-1: any), and its action in the browser's main frame: binding the page's event
// object, or calling the page's function of the same name with `Args`.
struct TBrowserFunction {
  const char* Name;
  int Required;
  bool BindsEvents;
  std::vector<TPageArg> Args;
};

// A bridge as data: everything the generic parts (registration, routing, binding, page calls) need.
struct TBridgeInfo {
  const char* ClassName;                  // the target of its browser messages ("<ClassName>.<function>")
  const TNativeEventsInfo* NativeEvents;  // its extension object and events
  const char* WebExtName;                 // the page's own event object
  std::vector<TBrowserFunction> Functions;
  CefRefPtr<CefV8Handler> (*NewHandler)();  // the extension's handler
};

// The V8 handler of a bridge's extension. Bridges hold no state: everything a call or message needs
// arrives with it. Each bridge class also provides, without an instance, `WebExtName()` (the name of
// the page's own event object) and `HandleBrowserMessage(browser, message)`, both from its record.
//
// Execute, as inherited, handles nothing; each bridge overrides it for the events of its interface.
class TCefV8HandlerBase : public TCefv8HandlerOwn {
 protected:
  // A native event of `nativeEvents` raised by the page: sends "<interface>.<name>" with the
  // arguments to the browser process from the frame whose script made the call. Always true, and
  // the script gets undefined back.
  static bool SendNativeEvent(const TNativeEventsInfo& nativeEvents, const CefString& name,
                              const CefV8ValueList& arguments);
};

// Acts on a browser message of `bridge` in the browser's main frame: true for each of its functions
// (letter case ignored), whatever the entries and the page make of it; false otherwise. A message
// without a list, or with an entry count the function does not take, is handled and does nothing.
bool HandleBridgeMessage(const TBridgeInfo& bridge, CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefProcessMessage> message);

// The V8 arguments `function` makes from `entries` (inside the frame's entered context). An entry
// of another kind reads as that kind's empty value.
CefV8ValueList MakePageArguments(const TBrowserFunction& function, CefRefPtr<CefListValue> entries);

// The file extension "loadSceneFromDisk" hands the page: the text after the path's last ".", when
// no "\" or ":" follows that point; otherwise empty. "/" is an ordinary character here.
std::string SceneFileExtension(const std::string& path);

// Appends `arguments` in order to `message`'s argument list: strings, 32-bit ints, bools and other
// numbers keep their kind; null, undefined and every object become null entries.
void V8ArgumentsToList(const CefV8ValueList& arguments, CefRefPtr<CefProcessMessage> message);

// Builds the V8 arguments of a page call; runs inside the frame's entered context, so it may make
// objects, arrays and array buffers.
using TPageArguments = std::function<CefV8ValueList()>;

// Calls the page's global function `functionName` in `frame` with the global as `this`. Nothing
// happens when the property is not a function, or the frame has no context that can be entered; a
// result or exception of the call is dropped.
void CallPageFunction(CefRefPtr<CefFrame> frame, const std::string& functionName,
                      const TPageArguments& buildArguments = {});

// Points every member of the page's event object (the global `webExtName`) at the extension
// object's member of the same key; a key the extension object lacks becomes undefined. The page
// thus chooses, by its own keys, which native events it raises.
void BindPageEventObject(CefRefPtr<CefFrame> frame, const std::string& webExtName,
                         const TNativeEventsInfo& nativeEvents);
