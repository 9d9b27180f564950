#include "webhost/bridge/MvCefRenderProcessHandler.h"

// The bridges arrive with their own module; until then WebKit's start registers nothing and no
// browser message is handled.

void RegisterBridgeExtensions() {}

void RouteBrowserMessage(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId, CefRefPtr<CefProcessMessage>,
                         bool& handled) {
  handled = false;
}

void RegisterAppScheme(CefRawPtr<CefSchemeRegistrar> registrar) {
  // Standard, secure, CORS-enabled and fetch-enabled.
  registrar->AddCustomScheme("app", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE |
                                        CEF_SCHEME_OPTION_CORS_ENABLED | CEF_SCHEME_OPTION_FETCH_ENABLED);
}
