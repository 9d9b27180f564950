#pragma once
// The V8 handler base of the bridges, and the page-to-host direction: a native event a page raises
// becomes a process message to the browser. The bridge records are in bridge_info.h, the
// host-to-page direction in page_calls.h.

#include "platform/cef/cef_browser.h"
#include "platform/cefcomponent/handler_bases.h"
#include "webhost/bridge/bridge_info.h"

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

// Appends `arguments` in order to `message`'s argument list: strings, 32-bit ints, bools and other
// numbers keep their kind; null, undefined and every object become null entries.
void V8ArgumentsToList(const CefV8ValueList& arguments, CefRefPtr<CefProcessMessage> message);
