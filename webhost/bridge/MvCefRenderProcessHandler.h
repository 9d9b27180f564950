#pragma once
// The render process's side of the framework events: the bridges' extensions, the "app" scheme and
// the routing of browser messages to the bridges.

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_process_message.h"

// OnWebKitInitialized: registers one extension per bridge.
void RegisterBridgeExtensions();
// OnProcessMessageReceived: hands a browser message to the bridge it names; sets `handled`.
void RouteBrowserMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId sourceProcess,
                         CefRefPtr<CefProcessMessage> message, bool& handled);
// OnRegCustomSchemes: "app" as a standard, secure, CORS-enabled and fetch-enabled scheme.
void RegisterAppScheme(CefRawPtr<CefSchemeRegistrar> registrar);
