#include "platform/cef/runtime/browser/view_browser.h"

#include <fcntl.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/cef/runtime/browser/downloads.h"
#include "platform/cef/runtime/browser/drops.h"
#include "platform/cef/runtime/browser/page_requests.h"
#include "platform/cef/runtime/browser/ui_loop.h"
#include "platform/cef/runtime/browser/web_engine.h"
#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/browser/x11_input.h"
#include "platform/cef/runtime/common/net.h"
#include "platform/cef/runtime/common/process.h"
#include "platform/cef/runtime/common/user_message.h"
#include "platform/cef/runtime/common/wire.h"

namespace cefrt {
namespace {

constexpr int kWindowWidth = 1024, kWindowHeight = 768;

std::vector<CefRefPtr<ViewBrowser>> openBrowsers;  // UI thread only

// The lifeline's read end for a new page (see kLifelineMessageName); the write end stays open in
// this process, unseen by its children, until the process ends. -1 when no pipe can be made.
int LifelineReadEnd() {
  static int writeEnd = -1, readEnd = -1;
  if (writeEnd < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  return fcntl(readEnd, F_DUPFD_CLOEXEC, 3);
}

// Reports of the page's life go through the browser's inbox, behind what the page sent before them.
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // A page loaded again after its web process ended is in a new one, which needs the lifeline too.
  if (event == WEBKIT_LOAD_STARTED && static_cast<ViewBrowser*>(data)->TakeProcessEnded())
    static_cast<ViewBrowser*>(data)->SendLifeline();
  // A new document in the main frame: whatever dialog the client still shows was the old one's.
  if (event == WEBKIT_LOAD_COMMITTED) {
    static_cast<ViewBrowser*>(data)->NewDocument();
    static_cast<ViewBrowser*>(data)->Deliver([](ViewBrowser& b) {
      if (CefRefPtr<CefJSDialogHandler> h = b.GetClient()->GetJSDialogHandler()) h->OnResetDialogState(&b);
    });
    return;
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  // A navigation the client refused ends the engine's load too: the page it stays on was loaded
  // long before.
  if (static_cast<ViewBrowser*>(data)->TakeRefusedLoad()) return;
  int status = 0;
  if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view))
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource))
      status = static_cast<int>(webkit_uri_response_get_status_code(response));
  static_cast<ViewBrowser*>(data)->LoadFinished(status);
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  // The client refused the navigation itself (OnBeforeBrowse) and knows.
  if (error &&
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    static_cast<ViewBrowser*>(data)->RefusedLoad();
    return TRUE;
  }
  std::string text = std::string("Failed to load resource: ") + (error ? error->message : "unknown error");
  std::string source = uri ? uri : "";
  static_cast<ViewBrowser*>(data)->Deliver([text, source](ViewBrowser& b) {
    if (CefRefPtr<CefDisplayHandler> h = b.GetClient()->GetDisplayHandler())
      h->OnConsoleMessage(&b, LOGSEVERITY_ERROR, text, source, 0);
  });
  return TRUE;  // no error page of the engine's: the client has been told
}

gboolean OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* browser = static_cast<ViewBrowser*>(data);
  browser->ProcessEnded();
  cef_termination_status_t status = TS_ABNORMAL_TERMINATION;
  std::string text = "the render process ended";
  if (reason == WEBKIT_WEB_PROCESS_CRASHED) {
    status = TS_PROCESS_CRASHED;
    text = "the render process crashed or was killed";
  } else if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
    status = TS_PROCESS_OOM;
    text = "the render process ran out of memory: it went beyond its limit";
  } else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    status = TS_PROCESS_WAS_KILLED;
    text = "the render process was ended by the browser";
  }
  browser->Deliver([status, text](ViewBrowser& b) {
    if (CefRefPtr<CefRequestHandler> h = b.GetClient()->GetRequestHandler())
      h->OnRenderProcessTerminated(&b, status, 0, text);
  });
  return TRUE;
}

// What the page sends is handed to the client through the browser's inbox, in batches of a few
// milliseconds' work at most, so that the host's own tasks (a timeout) come between them however
// fast the page sends. The page is told a message was taken only once the client has had it (a
// count for a batch, see Deliver): it holds back what is not yet taken.
gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* browser = static_cast<ViewBrowser*>(data);
  int level = 0, line = 0;
  std::string text, source;
  if (FrameInfo frame; UnpackFrameInfo(message, frame)) {
    browser->KnowFrame(std::move(frame));
    return TRUE;
  }
  // Straight away, not through the inbox: the dialog it announces follows at once.
  if (std::string frameId, kind; UnpackDialogNote(message, frameId, kind)) {
    if (kind == "clipboard") {
      // Refused in the frame already: the client hears of it once.
      const FrameInfo* frame = browser->KnownFrame(frameId);
      browser->ReportOnce("clipboard " + frameId, LOGSEVERITY_WARNING,
                          "clipboard refused: " + (frame ? frame->origin : std::string("an unknown frame")));
    } else if (kind.rfind("end ", 0) == 0) {
      browser->WithdrawDialogNote(frameId, kind.substr(4));
    } else {
      browser->NoteDialog(std::move(frameId), kind);
    }
    return TRUE;
  }
  if (IsProcessMessage(message)) {
    std::string frameId;
    CefRefPtr<CefProcessMessage> received = UnpackProcessMessage(message, &frameId);
    GRef<WebKitUserMessage> held(message);
    // Only the application's own pages raise its native events. Their frames alone have the
    // bridges; this is the second look, at the frame the web process says sent the message (as it
    // was when the message left: what the page said of the frame before it).
    const FrameInfo* sender = browser->KnownFrame(frameId);
    const bool own = sender && IsOwnPage(sender->origin);
    // A sub-frame is named to the client as it was when it sent (the main frame is the browser's).
    CefRefPtr<CefFrame> subFrame = own && !sender->isMain ? new ViewSubFrame(browser, frameId, sender->url) : nullptr;
    std::string refusal;
    if (!own && received)
      refusal = "the native event " + received->GetName().ToString() + " from " +
                (sender ? sender->origin + " (" + sender->url + ")" : "an unknown frame") +
                " was refused: not one of the application's own pages";
    browser->Deliver(
        [received, held, own, subFrame, frameId = std::move(frameId), refusal = std::move(refusal)](ViewBrowser& b) {
          if (received && own)
            b.GetClient()->OnProcessMessageReceived(&b, subFrame ? subFrame : b.GetMainFrame(), PID_RENDERER, received);
          else if (received)
            b.RefusedSender(frameId, refusal);
          // The decoded message may still use the memory of the one it came in until here.
          static_cast<void>(held);
          b.Taken();
        });
    return TRUE;
  }
  if (UnpackConsoleMessage(message, level, text, source, line)) {
    browser->Deliver([level, text, source, line](ViewBrowser& b) {
      if (CefRefPtr<CefDisplayHandler> h = b.GetClient()->GetDisplayHandler())
        h->OnConsoleMessage(&b, static_cast<cef_log_severity_t>(level), text, source, line);
    });
    return TRUE;
  }
  return FALSE;
}

// A page asks for a new window: by a link with a target (the engine asks for a policy first), or by
// window.open (it asks for the window straight away). The client hears of it; no window is opened.
void AskForPopup(ViewBrowser* browser, WebKitNavigationAction* action) {
  CefRefPtr<CefClient> client = browser->GetClient();
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* name = webkit_navigation_action_get_frame_name(action);
  const std::string url = uri ? uri : "";
  CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr;
  const cef_window_open_disposition_t disposition =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
          ? CEF_WOD_NEW_FOREGROUND_TAB
          : CEF_WOD_NEW_POPUP;
  if (handler && handler->OnBeforePopup(browser, browser->GetMainFrame(), url, name ? name : "", disposition,
                                        webkit_navigation_action_is_user_gesture(action)))
    return;
  browser->Report(LOGSEVERITY_WARNING, "the new window for " + url + " was not opened: this browser opens none",
                  browser->Url());
}

GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  AskForPopup(static_cast<ViewBrowser*>(data), action);
  return nullptr;
}

// The engine decides a navigation in two steps: the action (any frame; which one it does not say),
// then, once the document's answer has arrived, whether to show it, which says whether the main
// frame or a sub-frame. The client decides there (OnBeforeBrowse), before anything of the document
// runs. A new window is the client's to allow (OnBeforePopup); none is opened.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* browser = static_cast<ViewBrowser*>(data);
  CefRefPtr<CefClient> client = browser->GetClient();
  if (!client) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    const bool gesture = webkit_navigation_action_is_user_gesture(action);
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    // A user's click that leaves the application's pages is the client's to take (to the system
    // browser, say), before anything is fetched.
    if (gesture && (kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED || kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED) &&
        url.find("://") != std::string::npos && !IsOwnPage(url)) {
      CefRefPtr<CefRequestHandler> handler = client->GetRequestHandler();
      if (handler && handler->OnOpenURLFromTab(browser, browser->GetMainFrame(), url, CEF_WOD_CURRENT_TAB, true)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    // What a drop left to the page (a link, text) is never opened as the page.
    if (browser->AskedByDrop(url)) {
      browser->Report(LOGSEVERITY_WARNING, "the dropped " + url + " was not opened: a drop never opens as the page",
                      browser->Url());
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    browser->NoteNavigation(url, gesture, webkit_navigation_action_is_redirect(action));
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    AskForPopup(browser,
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  const bool main = webkit_response_policy_decision_is_main_frame_main_resource(response);
  CefRefPtr<CefRequestHandler> handler = client->GetRequestHandler();
  if (!handler) return FALSE;
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
  CefRefPtr<CefRequest> request = new Request();
  request->SetURL(uri ? uri : "");
  if (const char* method = webkit_uri_request_get_http_method(webkit_response_policy_decision_get_request(response)))
    request->SetMethod(method);
  const PendingNavigation how = browser->TakeNavigation(uri ? uri : "");
  CefRefPtr<CefFrame> frame = main ? browser->GetMainFrame() : new ViewSubFrame(browser, "", "");
  if (!handler->OnBeforeBrowse(browser, frame, request, how.userGesture, how.redirect)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A script that throws is reported by the page itself, as its own uncaught errors are.
void OnEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  if (error) g_error_free(error);
  static_cast<ViewBrowser*>(data)->Release();  // the reference Evaluate took
}

}  // namespace

bool ViewSubFrame::IsValid() { return browser_->IsValid(); }
CefRefPtr<CefBrowser> ViewSubFrame::GetBrowser() { return browser_.get(); }

void ViewSubFrame::SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage> message) {
  // Messages go to the page's main frame, where the bridges call the page's functions.
  if (!message) return;
  CefRefPtr<ViewBrowser> browser = browser_;
  const std::string name = message->GetName();
  OnUiThread([browser, name] {
    browser->Report(LOGSEVERITY_ERROR,
                    "the browser message " + name + " was not delivered: it can only go to the main frame",
                    browser->Url());
  });
}

bool ViewFrame::IsValid() { return browser_->IsValid(); }
CefString ViewFrame::GetIdentifier() { return std::to_string(browser_->GetIdentifier()) + "-1"; }
CefString ViewFrame::GetURL() { return browser_->Url(); }
CefRefPtr<CefBrowser> ViewFrame::GetBrowser() { return browser_; }

void ViewFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int) {
  CefRefPtr<ViewBrowser> browser(browser_);
  OnUiThread([browser, code = code.ToString(), url = script_url.ToString()] { browser->Evaluate(code, url); });
}

void ViewFrame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  // The browser process reaches render processes only; a message that cannot travel is dropped.
  if (target_process != PID_RENDERER || !message) return;
  const size_t size = WireSize(message.get());
  if (size == 0) return;
  CefRefPtr<ViewBrowser> browser(browser_);
  // On the UI thread the message is packed at once, a large one straight into shared memory;
  // from elsewhere it travels to the UI thread as a copy, as the caller may change it meanwhile.
  const std::string name = message->GetName();
  if (CurrentlyOn(TID_UI)) {
    browser->SendToPage([&message] { return PackProcessMessage(message.get()); }, size, name);
    return;
  }
  OnUiThread([browser, wire = ToWire(message.get()), size, name] {
    browser->SendToPage([&wire] { return PackProcessMessage(wire); }, size, name);
  });
}

// Below the UI loop's tasks and the engine's own events, and a turn of the loop at a time: a host's
// timer is not held up by a page that sends faster than the host takes its messages. Within a turn,
// as many as a few milliseconds allow, so that a page sending without waiting is not held to one
// message per turn; a task of the host's that comes due (or a message loop asked to end) ends the
// turn at once, as a turn per message did.
constexpr int kInboxPriority = G_PRIORITY_DEFAULT + 10;
constexpr gint64 kInboxTurnUs = 4000;
// Process messages taken between two counts to the page, within a long burst.
constexpr std::uint32_t kTakenBatch = 256;

ViewBrowser::ViewBrowser(CefRefPtr<CefClient> client)
    : client_(std::move(client)),
      frame_(new ViewFrame(this)),
      inbox_(kInboxPriority, kInboxTurnUs, [] { return UiLoop::Get().WantsTurn(); }) {}

CefRefPtr<ViewBrowser> ViewBrowser::Create(CefRefPtr<CefClient> client, const std::string& url, int width, int height) {
  // A page without the sub-process module would run without the application's render side.
  if (access(SubProcessModule().c_str(), R_OK) != 0) return nullptr;
  std::string error;
  if (!StartWebEngine(error)) {
    std::fprintf(stderr, "browser framework: %s\n", error.c_str());
    return nullptr;
  }
  TakeDownloads(WebSession(), [](WebKitWebView* view) -> CefRefPtr<RequestingPage> { return Of(view).get(); });
  CefRefPtr<ViewBrowser> browser = new ViewBrowser(std::move(client));
  browser->view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", WebContext(), "network-session", WebSession(), nullptr));
  browser->id_ = static_cast<int>(webkit_web_view_get_page_id(browser->view_));
  WebKitSettings* settings = webkit_web_view_get_settings(browser->view_);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  // The browser's switches that the engine has settings for. --disable-web-security is left out:
  // pages keep the same-origin policy.
  if (CefRefPtr<CefCommandLine> switches = GlobalCommandLine()) {
    if (switches->HasSwitch("allow-file-access-from-files"))
      webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    if (switches->HasSwitch("allow-universal-access-from-files"))
      webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
    if (switches->HasSwitch("disable-gpu"))
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  browser->window_ = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(browser->window_), width > 0 ? width : kWindowWidth,
                              height > 0 ? height : kWindowHeight);
  gtk_window_set_child(GTK_WINDOW(browser->window_), GTK_WIDGET(browser->view_));
  browser->Connect();
  openBrowsers.push_back(browser);
  // The client may keep the focus from the view until it gives it (SetFocus).
  CefRefPtr<CefFocusHandler> focus = client ? client->GetFocusHandler() : nullptr;
  if (focus && focus->OnSetFocus(browser.get(), FOCUS_SOURCE_SYSTEM))
    gtk_widget_set_focusable(GTK_WIDGET(browser->view_), FALSE);
  gtk_window_present(GTK_WINDOW(browser->window_));
  webkit_web_view_load_uri(browser->view_, url.c_str());
  browser->SendLifeline();
  return browser;
}

namespace {

// The user closes the window, or the page itself (window.close()): the client may keep it
// (DoClose), else the browser closes.
void AskToClose(ViewBrowser* browser) {
  CefRefPtr<ViewBrowser> keep(browser);
  CefRefPtr<CefClient> client = browser->GetClient();
  CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr;
  if (!handler || !handler->DoClose(browser)) browser->CloseBrowser(false);
}

gboolean OnCloseRequest(GtkWindow*, gpointer data) {
  AskToClose(static_cast<ViewBrowser*>(data));
  return TRUE;  // the window goes with the browser, not before
}

void OnViewClose(WebKitWebView*, gpointer data) { AskToClose(static_cast<ViewBrowser*>(data)); }

}  // namespace

void ViewBrowser::SendLifeline() {
  int lifeline = LifelineReadEnd();
  if (WebKitUserMessage* message = lifeline >= 0 ? PackLifeline(lifeline) : nullptr)
    webkit_web_view_send_message_to_page(view_, message, nullptr, nullptr, nullptr);
}

namespace {

// The client's keys come first: the window's key controller sees every key before the view (and
// so before any frame of the page) in the capture phase.
gboolean OnWindowKey(GtkEventControllerKey* keys, guint keyval, guint keycode, GdkModifierType state, gpointer data) {
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(keys));
  return static_cast<ViewBrowser*>(data)->PreKey(keyval, keycode, static_cast<unsigned>(state), true,
                                                 event ? gdk_event_get_time(event) : 0);
}

void OnWindowKeyUp(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, gpointer data) {
  static_cast<ViewBrowser*>(data)->PreKey(keyval, keycode, static_cast<unsigned>(state), false, 0);
}

// Where the focus goes in the window. The engine gives it up (Tab past the page's last control) by
// moving it on from the view, which takes it to the view's own hidden text view (the engine's input
// method's): there no key reaches the page. That is the page giving the focus up.
void OnFocusWidget(GtkWindow* window, GParamSpec*, gpointer data) {
  static_cast<ViewBrowser*>(data)->FocusMoved(gtk_window_get_focus(window));
}

// Focuses the first (or the last) control of the page in tab order, as the engine's own Tab from
// nowhere would; in a world of its own, so that the page's script cannot change what it calls.
constexpr const char* kFocusEndScript = R"JS(((last) => {
  const all = Array.from(document.querySelectorAll(
      'a[href], area[href], button, input, select, textarea, iframe, object, embed, summary, [tabindex], [contenteditable]'))
    .filter((e) => e.tabIndex >= 0 && !e.disabled && !e.closest('[inert]') && e.getClientRects().length > 0 &&
                   getComputedStyle(e).visibility !== 'hidden');
  const order = all.filter((e) => e.tabIndex > 0).sort((a, b) => a.tabIndex - b.tabIndex)
    .concat(all.filter((e) => e.tabIndex === 0));
  const target = last ? order[order.length - 1] : order[0];
  if (target) target.focus();
  return target ? target.tagName : '';
}))JS";

}  // namespace

void ViewBrowser::FocusMoved(GtkWidget* focus) {
  if (!view_) return;
  GtkWidget* view = GTK_WIDGET(view_);
  if (focus == view) {
    if (std::exchange(focused_, true)) return;
    if (CefRefPtr<CefFocusHandler> h = client_ ? client_->GetFocusHandler() : nullptr) h->OnGotFocus(this);
    return;
  }
  focused_ = false;
  if (!focus || !gtk_widget_is_ancestor(focus, view) || focusTaken_) return;
  // The engine gives the focus up with a Tab, and the window moves it on once more with the same
  // Tab handed back: one press, one giving up. The focus goes where the client put it the first time.
  if (currentPress_ == givenUpWith_) {
    if (focusGivenBack_) gtk_widget_grab_focus(view);
    return;
  }
  givenUpWith_ = currentPress_;
  focusGivenBack_ = false;
  focusTaken_ = lastTabBackward_ ? 2 : 1;
  // Once the engine's move is through: the client may give it back at once.
  PostToClient([](ViewBrowser& b) {
    if (!b.focusTaken_) return;
    const bool next = b.focusTaken_ == 1;
    if (CefRefPtr<CefFocusHandler> h = b.GetClient()->GetFocusHandler())
      h->OnTakeFocus(&b, next);
    else
      b.SetFocus(true);
  });
}

void ViewBrowser::SetFocus(bool focus) {
  if (!CurrentlyOn(TID_UI)) {
    CefRefPtr<ViewBrowser> self(this);
    OnUiThread([self, focus] { self->SetFocus(focus); });
    return;
  }
  if (!view_) return;
  if (!focus) {
    gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
    return;
  }
  gtk_widget_set_focusable(GTK_WIDGET(view_), TRUE);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  const int taken = std::exchange(focusTaken_, 0);
  if (!taken) return;
  focusGivenBack_ = true;
  const std::string code = std::string(kFocusEndScript) + (taken == 2 ? "(true)" : "(false)");
  AddRef();  // until the engine has answered
  webkit_web_view_evaluate_javascript(view_, code.data(), static_cast<gssize>(code.size()), "cefrt-focus", nullptr,
                                      nullptr, OnEvaluated, this);
}

bool ViewBrowser::PreKey(unsigned keyval, unsigned keycode, unsigned state, bool down, uint32_t time) {
  // The engine hands a key back to the window as the same press (its input method's way, and a key
  // the page did not take): it is not the client's a second time.
  if (down && time != 0) {
    const std::pair<unsigned, uint32_t> press{keycode, time};
    if (std::find(lastPresses_.begin(), lastPresses_.end(), press) != lastPresses_.end()) return false;
    // A few: the modifiers held with a key come back with it.
    lastPresses_[nextPress_++ % lastPresses_.size()] = press;
    currentPress_ = press;
  }
  // Which way a Tab goes: the way the focus leaves the page, if it does.
  if (down && (keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab)) {
    lastTabBackward_ = keyval == GDK_KEY_ISO_Left_Tab || (state & GDK_SHIFT_MASK) != 0;
  }
  if (!down) return takenKeys_.erase(keycode) > 0;
  CefRefPtr<CefKeyboardHandler> handler = client_ ? client_->GetKeyboardHandler() : nullptr;
  if (!handler) return false;
  CefKeyEvent event;
  event.type = KEYEVENT_RAWKEYDOWN;
  event.windows_key_code = WindowsKeyCodeOf(keyval);
  event.native_key_code = static_cast<int>(keycode);
  if (state & GDK_SHIFT_MASK) event.modifiers |= EVENTFLAG_SHIFT_DOWN;
  if (state & GDK_CONTROL_MASK) event.modifiers |= EVENTFLAG_CONTROL_DOWN;
  if (state & GDK_ALT_MASK) event.modifiers |= EVENTFLAG_ALT_DOWN;
  bool shortcut = (event.modifiers & (EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN)) != 0 ||
                  (event.windows_key_code >= 0x70 && event.windows_key_code <= 0x7B);
  if (!handler->OnPreKeyEvent(this, event, nullptr, &shortcut)) return false;
  takenKeys_.insert(keycode);  // its release is the client's too
  return true;
}

void ViewBrowser::Connect() {
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(OnWindowKey), this);
  g_signal_connect(keys, "key-released", G_CALLBACK(OnWindowKeyUp), this);
  gtk_widget_add_controller(window_, keys);
  keys_ = keys;
  drops_ = std::make_unique<DropTarget>(this, window_);
  g_signal_connect(window_, "notify::focus-widget", G_CALLBACK(OnFocusWidget), this);
  g_signal_connect(window_, "close-request", G_CALLBACK(OnCloseRequest), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnViewClose), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(OnUserMessage), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  ConnectPageRequests(this, view_);
  // The engine's own context menu (Back, Reload, Inspect Element) has no place in an application's
  // pages, which make their own; shown, it would also take the keyboard from the page.
  g_signal_connect(
      view_, "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
      nullptr);
  // The engine reads its editing keys through a hidden text view of its own, whose menu (the Menu
  // key, Shift+F10: Cut, Copy, Paste) and emoji chooser (Ctrl+.) would open over the page and take
  // the keyboard from it.
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(view_)); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (!GTK_IS_TEXT_VIEW(child)) continue;
    gtk_widget_action_set_enabled(child, "menu.popup", FALSE);
    gtk_widget_action_set_enabled(child, "misc.insert-emoji", FALSE);
  }
}

ViewBrowser::~ViewBrowser() = default;

bool ViewBrowser::AskedByDrop(const std::string& url) const { return drops_ && drops_->AskedByDrop(url); }

void ViewBrowser::NewDocument() {
  if (drops_) drops_->NewDocument();
  // The old document's load event will not come.
  if (loadEventWait_) g_cancellable_cancel(loadEventWait_.get());
  loadEventWait_.reset();
}

namespace {

// Waits for the document's load event (in a world of its own, which the page's script cannot touch).
// A page's own listener can stop the event before it reaches this one, so the document's state is
// also looked at now and then: it is "complete" from the turn the event is sent in.
constexpr char kLoadEventScript[] =
    "if (document.readyState !== 'complete')"
    "  await new Promise((seen) => {"
    "    addEventListener('load', seen, { once: true });"
    "    const look = () => (document.readyState === 'complete' ? seen() : setTimeout(look, 50));"
    "    setTimeout(look, 50);"
    "  });"
    "return true;";

struct LoadEventWait {
  CefRefPtr<ViewBrowser> browser;
  GCancellable* cancellable;
  int status;
};

}  // namespace

// The engine says a load finished once nothing is loading any more, which can be before the
// document's deferred and module scripts have run: its load event has not fired yet, and the page's
// functions may not be there. The client hears of the end after that event, as a CEF client does,
// so that what it sends from OnLoadEnd finds the page ready.
void ViewBrowser::LoadFinished(int status) {
  if (!view_) return;
  if (loadEventWait_) g_cancellable_cancel(loadEventWait_.get());
  loadEventWait_ = GRef<GCancellable>::Adopt(g_cancellable_new());
  auto* wait = new LoadEventWait{this, loadEventWait_.get(), status};
  webkit_web_view_call_async_javascript_function(
      view_, kLoadEventScript, -1, nullptr, "cefrt-load", nullptr, loadEventWait_.get(),
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<LoadEventWait> wait(static_cast<LoadEventWait*>(data));
        GError* error = nullptr;
        if (JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
          g_object_unref(value);
        // A page whose script cannot run at all (an error page, a plain file) has loaded all the same;
        // a cancelled wait was for a document that is gone or a load that ended again.
        const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        ViewBrowser& b = *wait->browser;
        if (cancelled || b.loadEventWait_.get() != wait->cancellable) return;
        b.loadEventWait_.reset();
        const int status = wait->status;
        b.Deliver([status](ViewBrowser& b) {
          if (CefRefPtr<CefLoadHandler> h = b.GetClient()->GetLoadHandler()) h->OnLoadEnd(&b, b.GetMainFrame(), status);
        });
      },
      wait);
}

CefRefPtr<ViewBrowser> ViewBrowser::Of(WebKitWebView* view) {
  for (auto& b : openBrowsers)
    if (b->view_ == view) return b;
  return nullptr;
}

std::string ViewBrowser::Url() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri ? uri : "";
}

void ViewBrowser::PostToClient(std::function<void(ViewBrowser&)> task) {
  CefRefPtr<ViewBrowser> self(this);
  UiLoop::Get().Post([self, task = std::move(task)] {
    if (self->view_ && self->client_) task(*self);
  });
}

void ViewBrowser::Deliver(std::function<void(ViewBrowser&)> item) {
  if (!view_) return;
  // Each item holds its browser: the client may close it, and let it go, from any item.
  inbox_.Push([self = CefRefPtr<ViewBrowser>(this), item = std::move(item)] {
    if (self->view_ && self->client_) item(*self);
    // The count goes once the page's burst is through, or in the middle of a long one.
    if (self->view_ && self->taken_ > 0 && (self->taken_ >= kTakenBatch || self->inbox_.Size() == 0)) {
      webkit_web_view_send_message_to_page(self->view_, PackTaken(std::exchange(self->taken_, 0)), nullptr, nullptr,
                                           nullptr);
    }
  });
}

void ViewBrowser::SendToPage(const std::function<WebKitUserMessage*()>& pack, size_t size, const std::string& name) {
  if (!view_) return;
  const std::string url = Url();
  const bool own = IsOwnPage(url);
  // Packed only when it will go: a large message is written into shared memory.
  if (WebKitUserMessage* message = own ? pack() : nullptr) {
    webkit_web_view_send_message_to_page(view_, message, nullptr, nullptr, nullptr);
    return;
  }
  // Never dropped unseen: the client hears that the message did not go.
  Report(LOGSEVERITY_ERROR,
         own ? "a process message of " + std::to_string(size) +
                   " bytes could not be sent to the render process: no memory for it"
             : "the browser message " + name + " was not delivered: the page shown is not the application's own",
         url);
}

void ViewBrowser::KnowFrame(FrameInfo frame) {
  std::string id = frame.frameId;
  frames_.insert_or_assign(std::move(id), std::move(frame));
}

const FrameInfo* ViewBrowser::KnownFrame(const std::string& frameId) const {
  auto it = frames_.find(frameId);
  return it == frames_.end() ? nullptr : &it->second;
}

void ViewBrowser::NoteNavigation(const std::string& url, bool userGesture, bool redirect) {
  constexpr size_t kKept = 16;
  std::erase_if(pending_, [&url](const PendingNavigation& p) { return p.url == url; });
  if (pending_.size() >= kKept) pending_.erase(pending_.begin());
  pending_.push_back({url, userGesture, redirect});
}

PendingNavigation ViewBrowser::TakeNavigation(const std::string& url) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->url != url) continue;
    PendingNavigation found = *it;
    pending_.erase(it);
    return found;
  }
  return {url, false, false};
}

void ViewBrowser::Report(cef_log_severity_t level, const std::string& text, const std::string& source) {
  PostToClient([level, text, source](ViewBrowser& b) {
    if (CefRefPtr<CefDisplayHandler> h = b.GetClient()->GetDisplayHandler())
      h->OnConsoleMessage(&b, level, text, source, 0);
  });
}

void ViewBrowser::RefusedSender(const std::string& frameId, const std::string& what) {
  if (!reported_.insert("event " + frameId).second) return;
  if (CefRefPtr<CefDisplayHandler> h = client_ ? client_->GetDisplayHandler() : nullptr)
    h->OnConsoleMessage(this, LOGSEVERITY_ERROR, what, Url(), 0);
}

void ViewBrowser::NoteDialog(std::string frameId, const std::string& kind) {
  // A frame that says so without opening one cannot pile words up.
  constexpr size_t kKept = 16;
  std::deque<std::string>& notes = dialogNotes_[kind];
  if (notes.size() >= kKept) notes.pop_front();
  notes.push_back(std::move(frameId));
}

void ViewBrowser::WithdrawDialogNote(const std::string& frameId, const std::string& kind) {
  auto it = dialogNotes_.find(kind);
  if (it == dialogNotes_.end()) return;
  std::deque<std::string>& notes = it->second;
  for (auto note = notes.rbegin(); note != notes.rend(); ++note)
    if (*note == frameId) {
      notes.erase(std::next(note).base());
      return;
    }
}

std::string ViewBrowser::TakeDialogNote(const std::string& kind) {
  auto it = dialogNotes_.find(kind);
  if (it == dialogNotes_.end() || it->second.empty()) return {};
  std::string frameId = std::move(it->second.front());
  it->second.pop_front();
  return frameId;
}

void ViewBrowser::ReportOnce(const std::string& key, cef_log_severity_t level, const std::string& text) {
  if (reported_.insert(key).second) Report(level, text, Url());
}

std::vector<std::string> ViewBrowser::ForeignOrigins() const {
  std::vector<std::string> origins;
  for (const auto& [id, frame] : frames_)
    if (!IsOwnPage(frame.origin) && std::find(origins.begin(), origins.end(), frame.origin) == origins.end())
      origins.push_back(frame.origin);
  return origins;
}

void ViewBrowser::Evaluate(std::string code, std::string url) {
  if (!view_) return;
  AddRef();  // until the engine has answered
  webkit_web_view_evaluate_javascript(view_, code.data(), static_cast<gssize>(code.size()), nullptr,
                                      url.empty() ? nullptr : url.c_str(), nullptr, OnEvaluated, this);
}

void ViewBrowser::Reload() {
  if (view_) webkit_web_view_reload(view_);
}

void ViewBrowser::ReloadIgnoreCache() {
  if (view_) webkit_web_view_reload_bypass_cache(view_);
}

void ViewBrowser::ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&, const CefPoint&) {
  if (!view_) return;
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  if (!inspectorShown_) {
    // In a window of its own: the engine docks a new inspector into the inspected view first, and
    // it is taken out of it at once (its own window opens then).
    g_signal_connect(inspector, "attach", G_CALLBACK(+[](WebKitWebInspector* docked, gpointer) -> gboolean {
                       g_idle_add_full(
                           G_PRIORITY_DEFAULT,
                           +[](gpointer i) -> gboolean {
                             webkit_web_inspector_detach(WEBKIT_WEB_INSPECTOR(i));
                             return G_SOURCE_REMOVE;
                           },
                           g_object_ref(docked), g_object_unref);
                       return FALSE;
                     }),
                     this);
    g_signal_connect(inspector, "closed", G_CALLBACK(+[](WebKitWebInspector* closed, gpointer data) {
                       static_cast<ViewBrowser*>(data)->inspectorShown_ = false;
                       g_signal_handlers_disconnect_by_data(closed, data);
                     }),
                     this);
  }
  inspectorShown_ = true;
  webkit_web_inspector_show(inspector);
}

void ViewBrowser::CloseDevTools() {
  if (!view_ || !inspectorShown_) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  g_signal_handlers_disconnect_by_data(inspector, this);
  inspectorShown_ = false;
  webkit_web_inspector_close(inspector);
}

void ViewBrowser::CloseBrowser(bool) {
  if (!view_) return;
  CefRefPtr<ViewBrowser> self(this);
  CloseDevTools();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(view_, static_cast<RequestingPage*>(this));
  g_signal_handlers_disconnect_by_data(window_, this);
  if (keys_) g_signal_handlers_disconnect_by_data(keys_, this);
  keys_ = nullptr;
  LeaveClientDrag(this);
  drops_.reset();
  // A load whose end was still awaited ends unheard.
  if (loadEventWait_) g_cancellable_cancel(loadEventWait_.get());
  loadEventWait_.reset();
  inbox_.Clear();
  observers_.clear();
  if (CefRefPtr<CefJSDialogHandler> h = client_ ? client_->GetJSDialogHandler() : nullptr) h->OnResetDialogState(this);
  if (CefRefPtr<CefLifeSpanHandler> h = client_ ? client_->GetLifeSpanHandler() : nullptr) h->OnBeforeClose(this);
  view_ = nullptr;
  gtk_window_destroy(GTK_WINDOW(window_));
  window_ = nullptr;
  client_ = nullptr;  // a client that holds its browser would otherwise keep both alive
  std::erase(openBrowsers, self);
}

void ViewBrowser::SendMouseMoveEvent(const CefMouseEvent& event, bool) {
  LetGoClientDrag(this);
  if (view_) SendPointer(GTK_WIDGET(view_), event.x, event.y, PointerAction::kMove, 0, 0);
}

void ViewBrowser::SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp, int) {
  LetGoClientDrag(this);
  if (!view_) return;
  const int button = type == MBT_MIDDLE ? 2 : type == MBT_RIGHT ? 3 : 1;
  SendPointer(GTK_WIDGET(view_), event.x, event.y, mouseUp ? PointerAction::kRelease : PointerAction::kPress, button,
              event.modifiers);
}

void ViewBrowser::SendKeyEvent(const CefKeyEvent& event) {
  LetGoClientDrag(this);
  if (view_ && event.type != KEYEVENT_CHAR)
    SendKey(GTK_WIDGET(view_), event.windows_key_code, event.type != KEYEVENT_KEYUP, event.modifiers);
}

void ViewBrowser::DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event,
                                      cef_drag_operations_mask_t allowed_ops) {
  CefRefPtr<ViewBrowser> self(this);
  OnUiThread([self, drag_data, event, allowed_ops] {
    if (self->view_) StartClientDrag(self.get(), drag_data, event.x, event.y, allowed_ops);
  });
}

void ViewBrowser::DragTargetDragOver(const CefMouseEvent& event, cef_drag_operations_mask_t) {
  CefRefPtr<ViewBrowser> self(this);
  OnUiThread([self, event] { MoveClientDrag(self.get(), event.x, event.y); });
}

void ViewBrowser::DragTargetDragLeave() {
  CefRefPtr<ViewBrowser> self(this);
  OnUiThread([self] { LeaveClientDrag(self.get()); });
}

void ViewBrowser::DragTargetDrop(const CefMouseEvent& event) {
  CefRefPtr<ViewBrowser> self(this);
  OnUiThread([self, event] { DropClientDrag(self.get(), event.x, event.y); });
}

void OnUiThread(std::function<void()> task) {
  if (CurrentlyOn(TID_UI))
    task();
  else
    UiLoop::Get().Post(std::move(task));
}

void CloseAllViewBrowsers() {
  std::vector<CefRefPtr<ViewBrowser>> open = openBrowsers;
  for (auto& b : open) b->CloseBrowser(true);
}

}  // namespace cefrt
