#pragma once
// A browser and its frames; in the browser process also its host.

#include <cstdint>
#include <vector>

#include "platform/cef/cef_process_message.h"
#include "platform/cef/cef_v8.h"

class CefBrowser;
class CefClient;

// Where a browser is shown: a window of its own on the display (`width` x `height` when given,
// else 1024 x 768). `parent_window` and the position are kept for the API's shape.
struct CefWindowInfo {
  void* parent_window = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
};

enum cef_mouse_button_type_t { MBT_LEFT = 0, MBT_MIDDLE, MBT_RIGHT };

// A pointer position in the view, in its pixels from the top left corner.
struct CefMouseEvent {
  int x = 0, y = 0;
  uint32_t modifiers = 0;  // kept for the API's shape
};

// Results of the DevTools protocol methods a host sends (SendDevToolsMessage).
class CefDevToolsMessageObserver : public virtual CefBaseRefCounted {
 public:
  // The answer to message `message_id`: with `success` the method's result object as JSON, else
  // the error object ({"code": ..., "message": ...}). Called on the UI thread.
  virtual void OnDevToolsMethodResult(CefRefPtr<CefBrowser> browser, int message_id, bool success, const void* result,
                                      size_t result_size) {
    (void)browser, (void)message_id, (void)success, (void)result, (void)result_size;
  }
};

// Keeps a registration (an observer) alive; dropping it ends the registration.
class CefRegistration : public virtual CefBaseRefCounted {};

struct CefBrowserSettings {
  int default_font_size = 0;
};

// The browser process's handle on a browser (its client: cef_client.h).
class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  // A view in a window of its own, loading `url` in one of the engine's web processes. Null when the
  // framework does not run in this process (or on another thread than the UI thread), the
  // sub-process module (browser_subprocess_path + ".so") is missing or there is no display. The
  // page loads while the caller goes on; messages sent to the main frame meanwhile are delivered
  // in order once the page is there.
  static CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                                 const CefString& url, const CefBrowserSettings& settings);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Closes the window (the engine ends its web process), tells the client (OnBeforeClose) and
  // forgets it; the browser is invalid afterwards. `force_close` is accepted for the API's shape:
  // closing is always immediate here.
  virtual void CloseBrowser(bool force_close) = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;

  // Pointer input through the display server, as the user's own hand would give it: the page sees
  // trusted events. The window is raised first. Nothing happens without an X display.
  virtual void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) = 0;
  virtual void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                                   int clickCount) = 0;
  // A DevTools protocol message, as JSON: {"id": N, "method": "...", "params": {...}}. Served:
  // Runtime.evaluate (params "expression"; the result as {"result": {"type": ..., "value": ...}})
  // and Page.captureScreenshot (the view as a PNG, {"data": BASE64}). False when the message is
  // not well formed; an unknown method is answered with an error. Answers reach the observers.
  virtual bool SendDevToolsMessage(const void* message, size_t message_size) = 0;
  virtual CefRefPtr<CefRegistration> AddDevToolsMessageObserver(CefRefPtr<CefDevToolsMessageObserver> observer) = 0;
};

class CefFrame : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;  // false once its browser has closed
  virtual bool IsMain() = 0;
  virtual CefString GetName() = 0;
  virtual CefString GetIdentifier() = 0;
  virtual CefString GetURL() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // The frame's script context; null in a process without one (the browser process).
  virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
  // Runs `code` in the frame's context; an exception is dropped (in the browser process it is sent
  // to the render process, where it becomes a console message).
  virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) = 0;
  // Sends `message` to the process `target_process`. A render process can only reach the browser,
  // the browser process only the frame's render process.
  virtual void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) = 0;
};

class CefBrowser : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFrameByName(const CefString& name) = 0;
  virtual size_t GetFrameCount() = 0;
  // The browser process's handle (see cef_client.h); null in a render process.
  virtual CefRefPtr<CefBrowserHost> GetHost() { return nullptr; }
};
