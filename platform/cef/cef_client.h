#pragma once
// The browser process's side of a browser: the client that receives what its render process reports,
// and the host through which a browser is created and closed. A small subset of the framework's
// handlers: what a host application of the web host needs.

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_desktop_handlers.h"
#include "platform/cef/cef_resource.h"

// How a render process ended without being asked to.
enum cef_termination_status_t {
  TS_ABNORMAL_TERMINATION,  // it exited by itself (the exit code says more)
  TS_PROCESS_WAS_KILLED,    // a signal ended it
  TS_PROCESS_CRASHED,       // a signal of a fault (segmentation fault, abort, ...)
  TS_PROCESS_OOM,
  TS_LAUNCH_FAILED,
  TS_INTEGRITY_FAILURE,  // it sent what is not a message: the browser ended it
};

// Page loading. Called on the browser process's UI thread.
class CefLoadHandler : public virtual CefBaseRefCounted {
 public:
  // The main frame's document and its scripts are done; `httpStatusCode` is the document's status
  // (0 when it could not be fetched at all).
  virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) {
    (void)browser, (void)frame, (void)httpStatusCode;
  }
};

// What a page shows besides itself: here, its console. Called on the UI thread.
class CefDisplayHandler : public virtual CefBaseRefCounted {
 public:
  // A console message of the page (console.log and friends, script errors, failed loads). True
  // stops the framework's own output of it (there is none here).
  virtual bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level, const CefString& message,
                                const CefString& source, int line) {
    (void)browser, (void)level, (void)message, (void)source, (void)line;
    return false;
  }
};

// How a page asked for a new window: a link's target (a new tab) or a script (window.open).
enum cef_window_open_disposition_t {
  CEF_WOD_UNKNOWN,
  CEF_WOD_CURRENT_TAB,  // the link's own frame
  CEF_WOD_NEW_FOREGROUND_TAB,
  CEF_WOD_NEW_POPUP,
};

// Requests and the render process's life. Called on the UI thread.
class CefRequestHandler : public virtual CefBaseRefCounted {
 public:
  // A frame is about to show a new document, at `request`'s URL: the main frame (frame->IsMain())
  // or a sub-frame (whose identity the engine does not tell: its URL is empty then). Called once
  // the document's answer has arrived and before anything of it is shown or run; true cancels the
  // navigation, and the frame keeps what it showed. Documents without an answer of their own
  // (about:blank, srcdoc, a page's own fragment) do not come here.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                              bool user_gesture, bool is_redirect) {
    (void)browser, (void)frame, (void)request, (void)user_gesture, (void)is_redirect;
    return false;
  }
  // The user clicked a link (or sent a form) that leaves the application's pages: to a URL of a
  // scheme the application does not serve, in any frame of the page (the engine does not say which:
  // `frame` is the main frame). True cancels the navigation, and the frame keeps what it showed: the
  // client has taken the URL (a CAD application hands it to the system browser). Popups come to
  // CefLifeSpanHandler::OnBeforePopup instead.
  virtual bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                                cef_window_open_disposition_t target_disposition, bool user_gesture) {
    (void)browser, (void)frame, (void)target_url, (void)target_disposition, (void)user_gesture;
    return false;
  }
  // A resource the render process asked for has been answered by a scheme handler (or refused:
  // status 0). `received_content_length` is the size of the body sent.
  virtual void OnResourceLoadComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                                      int64_t received_content_length) {
    (void)browser, (void)frame, (void)request, (void)response, (void)received_content_length;
  }
  // The render process ended while the browser was open. Messages sent to it from now on are lost.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status, int error_code,
                                         const CefString& error_string) {
    (void)browser, (void)status, (void)error_code, (void)error_string;
  }
};

// The browser's window. Called on the UI thread.
class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  // A page asks for a new window (a link with a target, window.open from a user's action): true
  // cancels it. This framework opens no popup windows: one not cancelled is not opened either, and
  // the page's console says so.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                             const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                             bool user_gesture) {
    (void)browser, (void)frame, (void)target_url, (void)target_frame_name, (void)target_disposition, (void)user_gesture;
    return false;
  }
  // The user asked to close the window. False lets it close (CloseBrowser follows); true keeps it.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) {
    (void)browser;
    return false;
  }
  // The browser is closing: the last call the client gets for it.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) { (void)browser; }
};

// Keys before the page has them: the application's accelerators. Called on the UI thread.
class CefKeyboardHandler : public virtual CefBaseRefCounted {
 public:
  // A key going down (KEYEVENT_RAWKEYDOWN) with the focus anywhere in the browser's window, in any
  // frame of the page, before the page sees it. `*is_keyboard_shortcut` says whether it is held with
  // Ctrl or Alt, or is a function key. True takes the key: the page sees neither it nor its release.
  // Only the keys cad_host's `key` command can press are named (`windows_key_code`); `os_event` is
  // null.
  virtual bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, void* os_event,
                             bool* is_keyboard_shortcut) {
    (void)browser, (void)event, (void)os_event, (void)is_keyboard_shortcut;
    return false;
  }
};

// The keyboard focus between the page and the application's other controls. Called on the UI
// thread.
class CefFocusHandler : public virtual CefBaseRefCounted {
 public:
  // The page gives the focus up: Tab past its last control (`next` true) or Shift+Tab before its
  // first (false), in any frame. The application moves it to its next or previous control; one
  // with no other controls gives it back (CefBrowserHost::SetFocus(true)). Without a handler the
  // focus goes back to the page, as around a window of its own.
  virtual void OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) { (void)browser, (void)next; }
  // The view is about to get the focus (its window is shown): true keeps it from it.
  virtual bool OnSetFocus(CefRefPtr<CefBrowser> browser, cef_focus_source_t source) {
    (void)browser, (void)source;
    return false;
  }
  // The view has the focus.
  virtual void OnGotFocus(CefRefPtr<CefBrowser> browser) { (void)browser; }
};

// The host application's object for one browser: its handlers and the messages of its render
// process. Everything is called on the UI thread, from the framework's message loop
// (CefRunMessageLoop / CefDoMessageLoopWork).
class CefClient : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
  virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
  virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
  virtual CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() { return nullptr; }
  virtual CefRefPtr<CefFocusHandler> GetFocusHandler() { return nullptr; }
  virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
  virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
  virtual CefRefPtr<CefPrintHandler> GetPrintHandler() { return nullptr; }
  virtual CefRefPtr<CefPermissionHandler> GetPermissionHandler() { return nullptr; }
  virtual CefRefPtr<CefDragHandler> GetDragHandler() { return nullptr; }
  // A message from the render process (a native event of a page); true when handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
    (void)browser, (void)frame, (void)source_process, (void)message;
    return false;
  }
};
