#pragma once
// The render process's side of the framework events: the bridges' extensions and the routing of
// browser messages to the bridges.

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_process_message.h"
#include "webhost/bridge/bridge_info.h"

// Registers the extension "v8/<interface name>" with the text built from `nativeEvents` and
// `handler` (which the framework keeps). A refusal is shown to the user as
// "Error Register Extenstion: <interface name>".
void RegisterBridgeExtension(const TNativeEventsInfo& nativeEvents, CefRefPtr<CefV8Handler> handler);

// OnWebKitInitialized: registers one extension per bridge, the welcome dialog's first; a refused one
// does not keep the next from being registered.
void RegisterBridgeExtensions();
// OnProcessMessageReceived: hands a browser message to the bridge its target (the text before the
// first ".", letter case ignored) names, and `handled` is that bridge's answer. A message for no
// bridge is shown as "Unhandled Message : <name>"; one without a browser or arguments is dropped.
void RouteBrowserMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId sourceProcess,
                         CefRefPtr<CefProcessMessage> message, bool& handled);
