#pragma once
// A browser and its frames; in the browser process also its host.

#include <cstdint>
#include <vector>

#include "platform/cef/cef_drag_data.h"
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

// A point in a view, in its pixels.
struct CefPoint {
  int x = 0, y = 0;
};

enum cef_mouse_button_type_t { MBT_LEFT = 0, MBT_MIDDLE, MBT_RIGHT };

// Keys held with an input event.
enum cef_event_flags_t {
  EVENTFLAG_NONE = 0,
  EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
  EVENTFLAG_SHIFT_DOWN = 1 << 1,
  EVENTFLAG_CONTROL_DOWN = 1 << 2,
  EVENTFLAG_ALT_DOWN = 1 << 3,
};

// A pointer position in the view, in its pixels from the top left corner; `modifiers`: the
// EVENTFLAG_SHIFT_DOWN, _CONTROL_DOWN and _ALT_DOWN keys held while a button goes down and up.
struct CefMouseEvent {
  int x = 0, y = 0;
  uint32_t modifiers = 0;
};

enum cef_key_event_type_t { KEYEVENT_RAWKEYDOWN = 0, KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR };

// A key going down or up. The key is named by its Windows virtual-key code (`windows_key_code`:
// 0x08 Backspace, 0x09 Tab, 0x0D Enter, 0x1B Escape, 0x20 Space, 0x21-0x28 Page Up/Down, End,
// Home and the arrows, 0x2E Delete, '0'-'9', 'A'-'Z', 0x5D the context-menu key, 0x70-0x7B F1-F12);
// `modifiers` (EVENTFLAG_*) are held around it. The display server makes the characters, so
// KEYEVENT_CHAR events are accepted and add nothing; the remaining fields are kept for the API's
// shape.
struct CefKeyEvent {
  cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
  uint32_t modifiers = 0;
  int windows_key_code = 0;
  int native_key_code = 0;
  int is_system_key = 0;
  char16_t character = 0;
  char16_t unmodified_character = 0;
  int focus_on_editable_field = 0;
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

  // Pointer and keyboard input through the display server, as the user's own hand would give it:
  // the page sees trusted events. The window is raised first (and for keys given the focus).
  // Nothing happens without an X display. The display server counts clicks itself: two clicks in
  // quick succession are a double click whatever `clickCount` says.
  virtual void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) = 0;
  virtual void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                                   int clickCount) = 0;
  virtual void SendKeyEvent(const CefKeyEvent& event) = 0;
  // Gives the view the keyboard focus (true) or takes it away (false). After the page gave the focus
  // up (CefFocusHandler::OnTakeFocus), it comes back in the direction it left: to the page's first
  // control after a Tab past its last, to its last after a Shift+Tab before its first.
  virtual void SetFocus(bool focus) = 0;
  // A drag of `drag_data` from the desktop, as the user's hand would bring it: from a small window
  // of the framework's (a real drag source on the display server) to the point of `event` in the
  // view, which the page and the client's drag handler see as any drag from another program. Over
  // moves it on; Drop lets it go where it is once the view has seen it there (the drop is the
  // client's: CefDragHandler); Leave takes it back out of the window. A pointer or key input sent
  // meanwhile lets it go first. Nothing happens without an X display.
  virtual void DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event,
                                   cef_drag_operations_mask_t allowed_ops) = 0;
  virtual void DragTargetDragOver(const CefMouseEvent& event, cef_drag_operations_mask_t allowed_ops) = 0;
  virtual void DragTargetDragLeave() = 0;
  virtual void DragTargetDrop(const CefMouseEvent& event) = 0;
  // A DevTools protocol message, as JSON: {"id": N, "method": "...", "params": {...}}. Served:
  // Runtime.evaluate (params "expression"; the result as {"result": {"type": ..., "value": ...}})
  // and Page.captureScreenshot (the view as a PNG, {"data": BASE64}). False when the message is
  // not well formed; an unknown method is answered with an error. Answers reach the observers.
  virtual bool SendDevToolsMessage(const void* message, size_t message_size) = 0;
  // The engine's own inspector (elements, console, network, sources) for this browser, in a window
  // of its own; shown again, it comes to the front. `windowInfo`, `client`, `settings` and
  // `inspect_element_at` are kept for the API's shape. The inspector ends with its browser.
  virtual void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                            const CefBrowserSettings& settings, const CefPoint& inspect_element_at) = 0;
  virtual void CloseDevTools() = 0;
  // Whether the inspector is shown (closing its window closes it too).
  virtual bool HasDevTools() = 0;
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
  // Loads the main frame's page again, in the browser process (a render process's browser does
  // nothing); IgnoreCache takes nothing from the engine's cache.
  virtual void Reload() {}
  virtual void ReloadIgnoreCache() {}
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFrameByName(const CefString& name) = 0;
  virtual size_t GetFrameCount() = 0;
  // The browser process's handle (see cef_client.h); null in a render process.
  virtual CefRefPtr<CefBrowserHost> GetHost() { return nullptr; }
};
