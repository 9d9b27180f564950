#include "webhost/bridge/MvCefRenderProcessHandler.h"

#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"
#include "webhost/bridge/MvCefUtils.h"
#include "webhost/bridge/MvCefV8HandlerThreeJsFrame.h"
#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"

void RegisterBridgeExtension(const TNativeEventsInfo& nativeEvents, CefRefPtr<CefV8Handler> handler) {
  const TNativeEventsInfo info = GetNativeEventsInfo(nativeEvents);
  if (!CefRegisterExtensionChecked("v8/" + info.Name, BuildExtensionCode(info), handler))
    desktop::ShowMessageBox("Error Register Extenstion: " + info.Name);
}

void RegisterBridgeExtensions() {
  RegisterBridgeExtension(ICefNativeEventsWelcomeDialog, new TCefV8HandlerWelcomeDialog);
  RegisterBridgeExtension(ICefNativeEventsThreeJsFrame, new TCefV8HandlerThreeJsFrame);
}

void RouteBrowserMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefProcessId,
                         CefRefPtr<CefProcessMessage> message, bool& handled) {
  handled = false;
  if (!browser || !message || !message->GetArgumentList()) return;
  const std::string name = message->GetName();
  const std::string target = GetMessageTarget(name);
  if (SameTextIgnoringCase(target, TCefV8HandlerWelcomeDialog::ClassName)) {
    handled = TCefV8HandlerWelcomeDialog::HandleBrowserMessage(browser, message);
  } else if (SameTextIgnoringCase(target, TCefV8HandlerThreeJsFrame::ClassName)) {
    handled = TCefV8HandlerThreeJsFrame::HandleBrowserMessage(browser, message);
  } else {
    desktop::ShowMessageBox("Unhandled Message : " + name);
  }
}

void RegisterAppScheme(CefRawPtr<CefSchemeRegistrar> registrar) {
  // Standard, secure, CORS-enabled and fetch-enabled.
  registrar->AddCustomScheme("app", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE |
                                        CEF_SCHEME_OPTION_CORS_ENABLED | CEF_SCHEME_OPTION_FETCH_ENABLED);
}
