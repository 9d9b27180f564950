#pragma once
// The host-to-page direction of a bridge, in the render process: a browser message becomes a call
// of the page's function, or the binding of the page's event object, in the browser's main frame.

#include <functional>
#include <string>

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_process_message.h"
#include "platform/cef/cef_v8.h"
#include "webhost/bridge/bridge_info.h"

// Acts on a browser message of `bridge` in the browser's main frame: true for each of its functions
// (letter case ignored), whatever the entries and the page make of it; false otherwise. A message
// without a list does nothing; one whose entries do not fit the function (their count, or a kind:
// only an int stands in for a double) does not reach the page, and the page's console says so
// ("NAME takes 2 entries: string, bool (got 3: string, string, bool): it was not delivered"), as it
// does when the page has no such function or the function throws.
bool HandleBridgeMessage(const TBridgeInfo& bridge, CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefProcessMessage> message);

// The V8 arguments `function` makes from `entries` (inside the frame's entered context). An entry
// of another kind reads as that kind's empty value.
CefV8ValueList MakePageArguments(const TBrowserFunction& function, CefRefPtr<CefListValue> entries);

// The file extension "loadSceneFromDisk" hands the page: the text after the path's last ".", when
// no "\" or ":" follows that point; otherwise empty. "/" is an ordinary character here.
std::string SceneFileExtension(const std::string& path);

// Builds the V8 arguments of a page call; runs inside the frame's entered context, so it may make
// objects, arrays and array buffers.
using TPageArguments = std::function<CefV8ValueList()>;

// Calls the page's global function `functionName` in `frame` with the global as `this`. Nothing
// happens when the property is not a function, or the frame has no context that can be entered;
// the call's result is not used. For a browser message (`messageName` given), a missing function
// and an exception of the call are said on the frame's console.
void CallPageFunction(CefRefPtr<CefFrame> frame, const std::string& functionName,
                      const TPageArguments& buildArguments = {}, const std::string& messageName = "");

// `text` on the frame's console as an error, which the host's display handler hears.
void ReportToPage(CefRefPtr<CefFrame> frame, const std::string& text);

// Points every member of the page's event object (the global `webExtName`) at the extension
// object's member of the same key; a key the extension object lacks becomes undefined. The page
// thus chooses, by its own keys, which native events it raises.
void BindPageEventObject(CefRefPtr<CefFrame> frame, const std::string& webExtName,
                         const TNativeEventsInfo& nativeEvents);
