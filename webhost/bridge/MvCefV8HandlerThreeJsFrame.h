#pragma once
// The 3D viewer frame's bridge: the page reports selections, transforms, view images and its
// requests as native events; the browser process loads scenes, sets the configuration, places the
// camera and highlights, zooms to, shows or hides entities by name.

#include "webhost/bridge/MvCefV8HandlerBase.h"

// The 3D viewer frame's native events (the extension object "ICefNativeEventsThreeJsFrame").
extern const TNativeEventsInfo ICefNativeEventsThreeJsFrame;
// The bridge as data: its page functions and their arguments.
extern const TBridgeInfo ThreeJsFrameBridge;

class TCefV8HandlerThreeJsFrame : public TCefV8HandlerBase {
 public:
  // The routing target of this bridge's browser messages.
  static constexpr const char* ClassName = "TCefV8HandlerThreeJsFrame";

  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

  // The page's own event object: "ThreeJsViewerDlgEvents".
  static std::string WebExtName();
  // Acts on the browser messages of this bridge in the browser's main frame. True for each of its
  // functions (letter case ignored), whatever the entries and the page make of it; false otherwise.
  static bool HandleBrowserMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message);
};
