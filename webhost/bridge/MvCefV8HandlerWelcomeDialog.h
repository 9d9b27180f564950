#pragma once
// The welcome dialog's bridge: the page's buttons, recent-files list and menus raise native events;
// the browser process fills the list, shows previews, the news frame and the loading progress.

#include "webhost/bridge/MvCefV8HandlerBase.h"

// The welcome dialog's native events (the extension object "ICefNativeEventsWelcomeDialog").
extern const TNativeEventsInfo ICefNativeEventsWelcomeDialog;
// The bridge as data: its page functions and their arguments.
extern const TBridgeInfo WelcomeDialogBridge;

class TCefV8HandlerWelcomeDialog : public TCefV8HandlerBase {
 public:
  // The routing target of this bridge's browser messages.
  static constexpr const char* ClassName = "TCefV8HandlerWelcomeDialog";

  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

  // The page's own event object: "welcomeDlgEvents".
  static std::string WebExtName();
  // Acts on the browser messages of this bridge in the browser's main frame. True for each of its
  // functions (letter case ignored), whatever the entries and the page make of it; false otherwise.
  static bool HandleBrowserMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message);
};
