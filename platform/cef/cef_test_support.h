#pragma once
// In-process test support: a render process's side without a second process, and what the
// framework received at start. Everything here runs on the caller's thread, which becomes the
// render thread (TID_RENDERER). Not for product code.

#include <utility>
#include <vector>

#include "platform/cef/cef_app.h"

// What the framework received when the last start (CefInitialize, CefExecuteProcess or
// CefTestStartRenderer) ran.
struct CefTestStart {
  bool started = false;
  CefString process_type;                          // "" for the browser process
  CefSettings settings;                            // as CefInitialize got them; defaults in a sub-process
  std::vector<CefString> argv;                     // the command line after OnBeforeCommandLineProcessing
  std::vector<std::pair<CefString, int>> schemes;  // custom schemes registered, with their options
};
CefTestStart CefTestGetStart();

// Starts a render process's side in this process with `application`: command line processing
// (`argv` as the process's own, program first), custom schemes, then OnWebKitInitialized. Browser
// messages delivered later go to its render-process handler.
bool CefTestStartRenderer(CefRefPtr<CefApp> application, const std::vector<CefString>& argv = {"renderer"});

// A browser whose main frame has a new context with every registered extension installed
// (OnContextCreated is raised). Null when no library is loaded.
CefRefPtr<CefBrowser> CefTestCreateBrowser(const CefString& url);
// A further frame of `browser`, with its own context.
CefRefPtr<CefFrame> CefTestCreateSubFrame(CefRefPtr<CefBrowser> browser, const CefString& name);
// Runs page script `code` in `frame`'s context. False with `error` set ("Error: ...") when it throws.
bool CefTestRunScript(CefRefPtr<CefFrame> frame, const CefString& code, CefString* error = nullptr);

// A message a frame sent to the browser process, as the browser would receive it (it went through
// the wire form).
struct CefTestSentMessage {
  CefRefPtr<CefFrame> frame;
  CefRefPtr<CefProcessMessage> message;
};
// The messages sent since the last call, oldest first.
std::vector<CefTestSentMessage> CefTestTakeSentMessages();

// Delivers a browser message (through the wire form) to the render-process handler, addressed to
// `frame` (null: the main frame). Its result: true when the handler handled it.
bool CefTestDeliverMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message,
                           CefRefPtr<CefFrame> frame = nullptr);

// A full garbage collection of the engine.
void CefTestCollectGarbage();
// Forgets the render side (application, extensions, browsers, captured messages) and the start
// record, so the next test starts afresh. Contexts still held by the caller become invalid.
void CefTestReset();
