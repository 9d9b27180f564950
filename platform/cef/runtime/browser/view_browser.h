#pragma once
// A browser on the web engine: a WebKitWebView in a window of its own, its page in one of the
// engine's web processes. Made, used and closed on the UI thread; what other threads ask of it
// (messages, scripts) is posted there. The view's signals become the client's callbacks.
//
// Tests: end to end through the example host on real pages (examples/cad_host/*_test.cpp, under a
// virtual display).

#include <gio/gio.h>
#include <glib.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cef/cef_client.h"
#include "platform/cef/runtime/browser/inbox.h"
#include "platform/cef/runtime/browser/requesting_page.h"
#include "platform/cef/runtime/common/gref.h"
#include "platform/cef/runtime/common/user_message.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserMessage WebKitUserMessage;
typedef struct _GtkWidget GtkWidget;

namespace cefrt {

class DropTarget;

class ViewBrowser;

// A navigation action the engine asked about, kept by URL until its answer arrives: whether a user
// gesture started it and whether it was redirected. A few are enough: a frame has one pending
// navigation at a time, and a page has few frames.
struct PendingNavigation {
  std::string url;
  bool userGesture, redirect;
};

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

// A sub-frame of the page as the page's web process named it when the frame sent a message: the
// client learns which frame spoke. It cannot be scripted or sent to from here.
class ViewSubFrame : public CefFrame {
 public:
  ViewSubFrame(ViewBrowser* browser, std::string id, std::string url)
      : browser_(browser), id_(std::move(id)), url_(std::move(url)) {}
  bool IsValid() override;
  bool IsMain() override { return false; }
  CefString GetName() override { return ""; }
  CefString GetIdentifier() override { return id_; }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

 private:
  CefRefPtr<ViewBrowser> browser_;
  std::string id_, url_;
  IMPLEMENT_REFCOUNTING(ViewSubFrame);
};

class ViewBrowser : public CefBrowser, public CefBrowserHost, public RequestingPage {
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
  void Reload() override;
  void ReloadIgnoreCache() override;
  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  CefRefPtr<CefClient> GetClient() override { return client_; }
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
  void SendKeyEvent(const CefKeyEvent& event) override;
  void SetFocus(bool focus) override;
  void DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event,
                           cef_drag_operations_mask_t allowed_ops) override;
  void DragTargetDragOver(const CefMouseEvent& event, cef_drag_operations_mask_t allowed_ops) override;
  void DragTargetDragLeave() override;
  void DragTargetDrop(const CefMouseEvent& event) override;
  void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                           int clickCount) override;
  bool SendDevToolsMessage(const void* message, size_t message_size) override;
  CefRefPtr<CefRegistration> AddDevToolsMessageObserver(CefRefPtr<CefDevToolsMessageObserver> observer) override;
  void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
                    const CefPoint& inspect_element_at) override;
  void CloseDevTools() override;
  bool HasDevTools() override { return inspectorShown_; }
  // The answer to a DevTools message, for the observers (UI thread).
  void AnswerDevTools(int id, bool success, const std::string& result);
  void RemoveDevToolsObserver(CefDevToolsMessageObserver* observer);

  WebKitWebView* View() const { return view_; }
  // RequestingPage
  CefRefPtr<CefBrowser> AsBrowser() override { return this; }
  std::string Url() const override;
  // Runs `task` on the UI thread while the browser is open and has a client.
  void PostToClient(std::function<void(ViewBrowser&)> task);
  // On the UI thread: what the page sent, for the client, in order, in batches that leave the UI
  // loop's timers and the host's own tasks their turns (see OnUserMessage).
  void Deliver(std::function<void(ViewBrowser&)> item);
  // Within a delivered item: one more of the page's process messages has been taken. The page's web
  // process hears the count when nothing more of the page's waits, or every kTakenBatch messages.
  void Taken() { ++taken_; }
  // On the UI thread: a process message (`pack` makes it, null when it cannot; `size` bytes in its
  // wire form) and a script for the page. The message goes only while the main frame shows one of
  // the application's own pages; otherwise the client hears that it was not delivered.
  void SendToPage(const std::function<WebKitUserMessage*()>& pack, size_t size, const std::string& name);
  // On the UI thread: a message about the page for the client's console (its display handler).
  void Report(cef_log_severity_t level, const std::string& text, const std::string& source) override;
  // The page's web process says what a frame shows (once per document, before its messages); the
  // frames' messages are judged by it. Null for a frame never described.
  void KnowFrame(FrameInfo frame);
  const FrameInfo* KnownFrame(const std::string& frameId) const override;
  // The engine asked about a navigation to `url`; what it said of it, once its answer is in
  // (nothing known: no gesture, no redirect).
  void NoteNavigation(const std::string& url, bool userGesture, bool redirect);
  PendingNavigation TakeNavigation(const std::string& url);
  // The page's web process ended; the next load starts a new one, which gets the lifeline again.
  void ProcessEnded() { processEnded_ = true; }
  bool TakeProcessEnded() { return std::exchange(processEnded_, false); }
  void SendLifeline();
  // A navigation to `url` is one a drop left to the page asks for; a new document forgets them.
  bool AskedByDrop(const std::string& url) const;
  void NewDocument();
  // The engine's load of the main frame finished (`status`: the document's HTTP status): the client
  // hears OnLoadEnd once the document's load event has fired.
  void LoadFinished(int status);
  // The main frame's load ended in a navigation the client refused: its end is not reported.
  void RefusedLoad() { refusedLoad_ = true; }
  bool TakeRefusedLoad() { return std::exchange(refusedLoad_, false); }
  // A native event from a frame that is not the application's own was refused: said once per frame.
  void RefusedSender(const std::string& frameId, const std::string& what);
  // `text` on the client's console, once for each `key` (a refusal and the frame it is for).
  void ReportOnce(const std::string& key, cef_log_severity_t level, const std::string& text) override;
  // A frame's word that it opens a dialog of `kind` now; the frame of the oldest word of `kind` not
  // yet taken (empty when none). Dialogs of a kind come in the order their words did: alert and its
  // like while the frame waits, print() after it has returned.
  void NoteDialog(std::string frameId, const std::string& kind);
  std::string TakeDialogNote(const std::string& kind) override;
  // The frame's alert (or confirm, prompt) has returned: a word of it not taken by a dialog (one the
  // engine did not show) goes.
  void WithdrawDialogNote(const std::string& frameId, const std::string& kind);
  std::vector<std::string> ForeignOrigins() const override;
  GtkWidget* Window() const override { return window_; }
  void Evaluate(std::string code, std::string url);
  // A key in the browser's window before the page sees it (GDK's key value, hardware code, modifier
  // state and the press's time): true when the client takes it (and then its release too).
  bool PreKey(unsigned keyval, unsigned keycode, unsigned state, bool down, uint32_t time);
  // The window's focus moved to `focus` (null: none): the view got it, or the page gave it up.
  void FocusMoved(GtkWidget* focus);

 private:
  ViewBrowser(CefRefPtr<CefClient> client);
  ~ViewBrowser() override;
  void Connect();

  int id_ = 0;
  CefRefPtr<CefClient> client_;
  CefRefPtr<ViewFrame> frame_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;  // owned by the window
  std::vector<CefRefPtr<CefDevToolsMessageObserver>> observers_;
  Inbox inbox_;
  std::uint32_t taken_ = 0;                  // process messages taken and not yet counted to the page
  std::map<std::string, FrameInfo> frames_;  // by id, as the page's web process described them
  std::vector<PendingNavigation> pending_;
  std::set<std::string> reported_;  // the keys of ReportOnce, and the frames whose events were refused
  std::map<std::string, std::deque<std::string>> dialogNotes_;  // by kind: the frames that said so
  bool refusedLoad_ = false;
  GRef<GCancellable> loadEventWait_;  // the wait for the load event of the last load that finished
  bool processEnded_ = false;
  void* keys_ = nullptr;  // the window's key controller (owned by the window)
  std::unique_ptr<DropTarget> drops_;
  std::set<unsigned> takenKeys_;                                // keys down that the client took, by hardware code
  bool lastTabBackward_ = false;                                // the last Tab pressed was a Shift+Tab
  std::array<std::pair<unsigned, uint32_t>, 8> lastPresses_{};  // hardware codes and times of the last keys pressed
  size_t nextPress_ = 0;
  std::pair<unsigned, uint32_t> currentPress_{0, 0};  // the last new press
  std::pair<unsigned, uint32_t> givenUpWith_{0, 1};   // the press the page last gave the focus up with
  bool focusGivenBack_ = false;                       // the client gave the focus back then
  bool focused_ = false;                              // the view has the window's focus
  int focusTaken_ = 0;                                // the page gave the focus up: 1 forward (Tab), 2 backward; 0 not
  bool inspectorShown_ = false;
  IMPLEMENT_REFCOUNTING(ViewBrowser);
};

// Runs `task` on the UI thread: at once when called there, posted otherwise.
void OnUiThread(std::function<void()> task);

// Closes the browsers left open (the framework shuts down).
void CloseAllViewBrowsers();

}  // namespace cefrt
