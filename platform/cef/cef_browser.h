#pragma once
// A browser and its frames; in the browser process also its host.

#include <vector>

#include "platform/cef/cef_process_message.h"
#include "platform/cef/cef_v8.h"

class CefBrowser;
class CefClient;

// Where a browser would be shown. There is no display: the fields are kept for the API's shape.
struct CefWindowInfo {
  void* parent_window = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
};

struct CefBrowserSettings {
  int default_font_size = 0;
};

// The browser process's handle on a browser (its client: cef_client.h).
class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  // Starts a render process (the settings' browser_subprocess_path, or this executable when that is
  // empty) and has it load `url`. Null when the framework does not run in this process or the render
  // process cannot be started. The page loads while the caller goes on; messages sent to the main
  // frame meanwhile are delivered once it has loaded, in order.
  static CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                                 const CefString& url, const CefBrowserSettings& settings);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Ends the render process and forgets the client; the browser is invalid afterwards. Returns once
  // the render process is gone (it is ended by force when it does not end by itself within a few
  // seconds), so a closed browser never leaves a process behind. `force_close` is accepted for the
  // API's shape: closing is always immediate here.
  virtual void CloseBrowser(bool force_close) = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;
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
