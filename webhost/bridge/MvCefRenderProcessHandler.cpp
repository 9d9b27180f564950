/*
 * Connects the page bridges to the framework in both directions. At start, each record in
 * Bridges() gets an extension built from its events and a new handler. Later, a browser message is
 * split at its name's first point: the target picks the bridge, which then handles the function.
 */
#include "webhost/bridge/MvCefRenderProcessHandler.h"

#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"
#include "platform/os/os.h"
#include "webhost/bridge/MvCefUtils.h"
#include "webhost/bridge/bridge_registry.h"
#include "webhost/bridge/page_calls.h"

void RegisterBridgeExtension(const TNativeEventsInfo& nativeEvents, CefRefPtr<CefV8Handler> handler) {
  // An indirect interface gives an empty description, so the attempt is still made, under the bare
  // name "v8/".
  const TNativeEventsInfo info = GetNativeEventsInfo(nativeEvents);
  if (!CefRegisterExtensionChecked("v8/" + info.name, BuildExtensionCode(info), handler))
    desktop::ShowMessageBox("Error Register Extenstion: " + info.name);
}

void RegisterBridgeExtensions() {
  for (const TBridgeInfo* bridge : Bridges()) RegisterBridgeExtension(*bridge->nativeEvents, bridge->newHandler());
}

void RouteBrowserMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefProcessId,
                         CefRefPtr<CefProcessMessage> message, bool& handled) {
  handled = false;
  if (!browser || !message || !message->GetArgumentList()) return;
  const std::string name = message->GetName();
  const std::string target = GetMessageTarget(name);
  for (const TBridgeInfo* bridge : Bridges()) {
    // The first bridge whose name matches decides; its refusal goes to the page's console and
    // never reaches the message box below.
    if (!os::SameTextIgnoringCase(target, bridge->className)) continue;
    handled = HandleBridgeMessage(*bridge, browser, message);
    // A function the bridge does not have (a misspelt name, say) reaches no page: the integrator
    // hears so on the page's console.
    if (!handled)
      ReportToPage(browser->GetMainFrame(), "the bridge " + std::string(bridge->className) + " has no function " +
                                                GetMessageFunction(name) + ": " + name + " was not delivered");
    return;
  }
  desktop::ShowMessageBox("Unhandled Message : " + name);
}
