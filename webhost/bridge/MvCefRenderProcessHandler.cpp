#include "webhost/bridge/MvCefRenderProcessHandler.h"

#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"
#include "platform/os/os.h"
#include "webhost/bridge/MvCefUtils.h"
#include "webhost/bridge/bridge_registry.h"

void RegisterBridgeExtension(const TNativeEventsInfo& nativeEvents, CefRefPtr<CefV8Handler> handler) {
  const TNativeEventsInfo info = GetNativeEventsInfo(nativeEvents);
  if (!CefRegisterExtensionChecked("v8/" + info.Name, BuildExtensionCode(info), handler))
    desktop::ShowMessageBox("Error Register Extenstion: " + info.Name);
}

void RegisterBridgeExtensions() {
  for (const TBridgeInfo* bridge : Bridges()) RegisterBridgeExtension(*bridge->NativeEvents, bridge->NewHandler());
}

void RouteBrowserMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefProcessId,
                         CefRefPtr<CefProcessMessage> message, bool& handled) {
  handled = false;
  if (!browser || !message || !message->GetArgumentList()) return;
  const std::string name = message->GetName();
  const std::string target = GetMessageTarget(name);
  for (const TBridgeInfo* bridge : Bridges()) {
    if (!os::SameTextIgnoringCase(target, bridge->ClassName)) continue;
    handled = HandleBridgeMessage(*bridge, browser, message);
    return;
  }
  desktop::ShowMessageBox("Unhandled Message : " + name);
}

void RegisterAppScheme(CefRawPtr<CefSchemeRegistrar> registrar) {
  // Standard, secure, CORS-enabled and fetch-enabled.
  registrar->AddCustomScheme("app", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE |
                                        CEF_SCHEME_OPTION_CORS_ENABLED | CEF_SCHEME_OPTION_FETCH_ENABLED);
}
