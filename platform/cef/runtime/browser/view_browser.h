#pragma once
// A browser on the web engine: a WebKitWebView in a window of its own, its page in one of the
// engine's web processes. Made, used and closed on the UI thread; what other threads ask of it
// (messages, scripts) is posted there. The view's signals become the client's callbacks.

#include <glib.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/cef/cef_client.h"
#include "platform/cef/runtime/common/gref.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserMessage WebKitUserMessage;
typedef struct _GtkWidget GtkWidget;

namespace cefrt {

class ViewBrowser;

class ViewFrame : public CefFrame {
 public:
  explicit ViewFrame(ViewBrowser* browser) : browser_(browser) {}
  bool IsValid() override;
  bool IsMain() override { return true; }
  CefString GetName() override { return ""; }
  CefString GetIdentifier() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }  // scripts run in the web process
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

 private:
  ViewBrowser* browser_;  // not counted: the browser owns its frame
  IMPLEMENT_REFCOUNTING(ViewFrame);
};

class ViewBrowser : public CefBrowser, public CefBrowserHost {
 public:
  // A window with a view, loading `url`; null when the engine is not running.
  static CefRefPtr<ViewBrowser> Create(CefRefPtr<CefClient> client, const std::string& url, int width, int height);
  // The open browser of `view`, if any.
  static CefRefPtr<ViewBrowser> Of(WebKitWebView* view);

  // CefBrowser
  bool IsValid() override { return view_ != nullptr; }
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == static_cast<CefBrowser*>(this); }
  CefRefPtr<CefFrame> GetMainFrame() override { return frame_.get(); }
  CefRefPtr<CefFrame> GetFrameByName(const CefString& name) override { return name.empty() ? GetMainFrame() : nullptr; }
  size_t GetFrameCount() override { return 1; }
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  CefRefPtr<CefClient> GetClient() override { return client_; }
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
  void SendKeyEvent(const CefKeyEvent& event) override;
  void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                           int clickCount) override;
  bool SendDevToolsMessage(const void* message, size_t message_size) override;
  CefRefPtr<CefRegistration> AddDevToolsMessageObserver(CefRefPtr<CefDevToolsMessageObserver> observer) override;
  // The answer to a DevTools message, for the observers (UI thread).
  void AnswerDevTools(int id, bool success, const std::string& result);
  void RemoveDevToolsObserver(CefDevToolsMessageObserver* observer);

  WebKitWebView* View() const { return view_; }
  std::string Url() const;
  // Runs `task` on the UI thread while the browser is open and has a client.
  void PostToClient(std::function<void(ViewBrowser&)> task);
  // On the UI thread: what the page sent, for the client, one item per turn of the UI loop and
  // behind the host's own tasks (see OnUserMessage).
  void Deliver(std::function<void(ViewBrowser&)> item);
  // On the UI thread: a process message (packed; null when it could not be, `size` bytes in its
  // wire form) and a script for the page.
  void SendToPage(WebKitUserMessage* message, size_t size);
  void Evaluate(std::string code, std::string url);

 private:
  ViewBrowser(CefRefPtr<CefClient> client);
  void Connect();
  static gboolean DeliverOne(gpointer browser);
  void StopDelivering();

  int id_ = 0;
  CefRefPtr<CefClient> client_;
  CefRefPtr<ViewFrame> frame_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;  // owned by the window
  std::vector<CefRefPtr<CefDevToolsMessageObserver>> observers_;
  std::deque<std::function<void(ViewBrowser&)>> inbox_;
  GSource* inboxSource_ = nullptr;  // attached while the inbox has items
  IMPLEMENT_REFCOUNTING(ViewBrowser);
};

// Closes the browsers left open (the framework shuts down).
void CloseAllViewBrowsers();

}  // namespace cefrt
