#pragma once
// The application object with its process handlers, and the framework's process entry points.
// Every entry point fails cleanly (false, -1, nothing) while no framework library is loaded
// (see cef_library.h).

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_command_line.h"
#include "platform/cef/cef_scheme.h"

// Events of the browser process.
class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  // The framework is ready: scheme handler factories may be registered now.
  virtual void OnContextInitialized() {}
};

// Events of a render process, all on its main thread (TID_RENDERER).
class CefRenderProcessHandler : public virtual CefBaseRefCounted {
 public:
  // Once, before the first context: the time to register extensions.
  virtual void OnWebKitInitialized() {}
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {
    (void)browser, (void)frame, (void)context;
  }
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {
    (void)browser, (void)frame, (void)context;
  }
  // A message from `source_process`; true when handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
    (void)browser, (void)frame, (void)source_process, (void)message;
    return false;
  }
};

// The application: called in every process the framework runs.
class CefApp : public virtual CefBaseRefCounted {
 public:
  // Before the framework reads its command line: switches added here are what it processes.
  // `process_type` is empty in the browser process.
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) {
    (void)process_type, (void)command_line;
  }
  // Once per process at start, on the thread that starts the framework.
  virtual void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) { (void)registrar; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// The sub-process entry. Without a "--type" switch this is the browser process: -1 at once. Other
// process types run to their end and return the exit code (0 for the kinds that do nothing here).
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info = nullptr);
// Starts the framework in the browser process. False when already started or no library is loaded.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windows_sandbox_info = nullptr);
// Stops what CefInitialize started; nothing when it is not running.
void CefShutdown();
// True when the caller runs on the framework thread `thread_id` of this process.
bool CefCurrentlyOn(CefThreadId thread_id);

// The browser process's message loop, on the UI thread: where the clients' handlers and posted
// tasks run. CefRunMessageLoop runs until CefQuitMessageLoop (called from a handler or task);
// CefDoMessageLoopWork runs what is due now and returns.
void CefRunMessageLoop();
void CefQuitMessageLoop();
void CefDoMessageLoopWork();
