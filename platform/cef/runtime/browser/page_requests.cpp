#include "platform/cef/runtime/browser/page_requests.h"

#include <webkit/webkit.h>

#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/browser/requesting_page.h"
#include "platform/cef/runtime/common/gref.h"

namespace cefrt {
namespace {

RequestingPage* Of(gpointer data) { return static_cast<RequestingPage*>(data); }

template <class Handler>
CefRefPtr<Handler> HandlerOf(RequestingPage* browser, CefRefPtr<Handler> (CefClient::*get)()) {
  CefRefPtr<CefClient> client = browser->GetClient();
  return client ? (client.get()->*get)() : nullptr;
}

// The frame that announced the dialog the engine asks about now: its origin and URL when it is one
// of the application's own, else empty, with `who` saying what it was.
bool OwnAnnouncer(RequestingPage* browser, const std::string& kind, std::string& url, std::string& who,
                  std::string& frameId) {
  const std::string id = browser->TakeDialogNote(kind);
  const FrameInfo* frame = id.empty() ? nullptr : browser->KnownFrame(id);
  frameId = frame ? id : "unknown";
  who = frame ? frame->origin : "a frame that did not say who it is";
  if (!frame || !IsOwnPage(frame->origin)) return false;
  url = frame->url;
  return true;
}

// The client's answer to an own page's dialog, now or later. The page's script waits until then.
class DialogAnswer : public CefJSDialogCallback {
 public:
  explicit DialogAnswer(WebKitScriptDialog* dialog) : dialog_(dialog) {}
  ~DialogAnswer() override { Close(); }
  void Continue(bool success, const CefString& user_input) override {
    if (!dialog_) return;
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog_);
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(dialog_, success);
    else if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && success)
      webkit_script_dialog_prompt_set_text(dialog_, user_input.ToString().c_str());
    Close();
  }
  // The client has let the dialog go (it did not take it): a later answer is no answer.
  void Detach() {
    if (!held_) dialog_ = nullptr;
  }
  // The signal has returned: a dialog not yet answered waits for the client from here.
  void Hold() {
    if (dialog_ && !held_) {
      webkit_script_dialog_ref(dialog_);
      held_ = true;
    }
  }

 private:
  void Close() {
    if (!dialog_) return;
    if (held_) {
      webkit_script_dialog_close(dialog_);
      webkit_script_dialog_unref(dialog_);
    }
    dialog_ = nullptr;  // answered within the signal: the engine closes it as the signal returns
  }
  WebKitScriptDialog* dialog_;
  bool held_ = false;
  IMPLEMENT_REFCOUNTING(DialogAnswer);
};

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  RequestingPage* browser = Of(data);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const char* text = webkit_script_dialog_get_message(dialog);
  const std::string message = text ? text : "";
  CefRefPtr<CefJSDialogHandler> handler = HandlerOf(browser, &CefClient::GetJSDialogHandler);
  CefRefPtr<DialogAnswer> answer = new DialogAnswer(dialog);
  // Unanswered, the dialog gives what a dismissed one gives: confirm false, prompt null, and a
  // beforeunload leaves the page.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    // Frames that are not the application's own never get this far: their beforeunload handlers
    // do not run (the runtime's script in the frame stops them).
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    if (handler && handler->OnBeforeUnloadDialog(browser->AsBrowser(), message, false, answer.get()))
      answer->Hold();
    else
      answer->Detach();
    return TRUE;
  }
  const char* kind = type == WEBKIT_SCRIPT_DIALOG_ALERT     ? "alert"
                     : type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? "confirm"
                                                            : "prompt";
  std::string url, who, frameId;
  if (!OwnAnnouncer(browser, kind, url, who, frameId)) {
    answer->Detach();
    browser->ReportOnce("dialog " + frameId, LOGSEVERITY_WARNING,
                        std::string("dialog suppressed: ") + kind + " from " + who);
    return TRUE;
  }
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  const cef_jsdialog_type_t cefType = type == WEBKIT_SCRIPT_DIALOG_ALERT     ? JSDIALOGTYPE_ALERT
                                      : type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? JSDIALOGTYPE_CONFIRM
                                                                             : JSDIALOGTYPE_PROMPT;
  const char* prompt = type == WEBKIT_SCRIPT_DIALOG_PROMPT ? webkit_script_dialog_prompt_get_default_text(dialog) : "";
  bool suppress = false;
  if (handler &&
      handler->OnJSDialog(browser->AsBrowser(), url, cefType, message, prompt ? prompt : "", answer.get(), suppress))
    answer->Hold();
  else
    answer->Detach();
  return TRUE;
}

class PrintAnswer : public CefPrintDialogCallback {
 public:
  PrintAnswer(WebKitPrintOperation* operation, GtkWidget* window)
      : operation_(GRef<WebKitPrintOperation>(operation)), window_(window) {}
  void Continue() override {
    if (!operation_) return;
    // The desktop's print dialog, because the client said so.
    webkit_print_operation_run_dialog(operation_.get(), window_ ? GTK_WINDOW(window_) : nullptr);
    operation_.reset();
  }
  void Cancel() override { operation_.reset(); }

 private:
  GRef<WebKitPrintOperation> operation_;
  GtkWidget* window_;
  IMPLEMENT_REFCOUNTING(PrintAnswer);
};

gboolean OnPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  RequestingPage* browser = Of(data);
  std::string url, who, frameId;
  if (!OwnAnnouncer(browser, "print", url, who, frameId)) {
    browser->ReportOnce("print " + frameId, LOGSEVERITY_WARNING, "print refused: " + who);
    return TRUE;
  }
  CefRefPtr<CefPrintHandler> handler = HandlerOf(browser, &CefClient::GetPrintHandler);
  if (!handler || !handler->OnPrintDialog(browser->AsBrowser(), false, new PrintAnswer(operation, browser->Window())))
    browser->ReportOnce("print " + frameId, LOGSEVERITY_WARNING,
                        "print refused: " + who + " (the application prints nothing)");
  return TRUE;
}

// What a permission request is for, as the framework's bits and in words.
uint32_t PermissionOf(WebKitPermissionRequest* request, std::string& kind, bool& media) {
  media = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* r = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    media = true;
    uint32_t bits = 0;
    kind.clear();
    auto add = [&](bool asked, uint32_t bit, const char* word) {
      if (!asked) return;
      bits |= bit;
      kind += (kind.empty() ? "" : " and ") + std::string(word);
    };
    add(webkit_user_media_permission_is_for_audio_device(r), CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE, "microphone");
    add(webkit_user_media_permission_is_for_video_device(r), CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE, "camera");
    add(webkit_user_media_permission_is_for_display_device(r), CEF_MEDIA_PERMISSION_DESKTOP_VIDEO_CAPTURE, "screen");
    if (kind.empty()) kind = "media";
    return bits;
  }
  struct Kind {
    GType (*type)();
    uint32_t bit;
    const char* word;
  };
  static const Kind kinds[] = {
      {webkit_geolocation_permission_request_get_type, CEF_PERMISSION_TYPE_GEOLOCATION, "geolocation"},
      {webkit_notification_permission_request_get_type, CEF_PERMISSION_TYPE_NOTIFICATIONS, "notifications"},
      {webkit_clipboard_permission_request_get_type, CEF_PERMISSION_TYPE_CLIPBOARD, "clipboard"},
      {webkit_pointer_lock_permission_request_get_type, CEF_PERMISSION_TYPE_POINTER_LOCK, "pointer lock"},
      {webkit_website_data_access_permission_request_get_type, CEF_PERMISSION_TYPE_STORAGE_ACCESS, "storage access"},
      {webkit_media_key_system_permission_request_get_type, CEF_PERMISSION_TYPE_PROTECTED_MEDIA_IDENTIFIER,
       "media keys"},
      {webkit_device_info_permission_request_get_type, CEF_PERMISSION_TYPE_DEVICE_INFO, "device info"},
  };
  for (const Kind& k : kinds)
    if (G_TYPE_CHECK_INSTANCE_TYPE(request, k.type())) {
      kind = k.word;
      return k.bit;
    }
  kind = G_OBJECT_TYPE_NAME(request);
  return CEF_PERMISSION_TYPE_NONE;
}

// The client's answer to a permission request, now or later; unanswered, it is denied.
class PermissionAnswer : public CefPermissionPromptCallback, public CefMediaAccessCallback {
 public:
  PermissionAnswer(WebKitPermissionRequest* request, uint32_t asked)
      : request_(GRef<WebKitPermissionRequest>(request)), asked_(asked) {}
  ~PermissionAnswer() override { Answer(false); }
  void Continue(cef_permission_request_result_t result) override { Answer(result == CEF_PERMISSION_RESULT_ACCEPT); }
  void Continue(uint32_t allowed) override { Answer(asked_ != 0 && (allowed & asked_) == asked_); }
  void Cancel() override { Answer(false); }

 private:
  void Answer(bool allow) {
    if (!request_) return;
    if (allow)
      webkit_permission_request_allow(request_.get());
    else
      webkit_permission_request_deny(request_.get());
    request_.reset();
  }
  GRef<WebKitPermissionRequest> request_;
  uint32_t asked_;
  IMPLEMENT_REFCOUNTING(PermissionAnswer);
};

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// "app://ui" of "app://ui/welcome/index.html".
std::string OriginOf(const std::string& url) {
  const size_t scheme = url.find("://");
  return scheme == std::string::npos ? url : url.substr(0, url.find_first_of("/?#", scheme + 3));
}

gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  RequestingPage* browser = Of(data);
  std::string kind;
  bool media = false;
  const uint32_t bits = PermissionOf(request, kind, media);
  // The engine does not say which frame asks: while the page has shown a frame of another origin,
  // the request may be that frame's, and it is denied.
  const std::vector<std::string> foreign = browser->ForeignOrigins();
  if (!foreign.empty() || bits == 0) {
    webkit_permission_request_deny(request);
    browser->ReportOnce(
        "permission " + kind, LOGSEVERITY_WARNING,
        "permission refused: " + kind + " for " + (foreign.empty() ? OriginOf(browser->Url()) : Joined(foreign)));
    return TRUE;
  }
  const std::string origin = OriginOf(browser->Url());
  CefRefPtr<CefPermissionHandler> handler = HandlerOf(browser, &CefClient::GetPermissionHandler);
  CefRefPtr<PermissionAnswer> answer = new PermissionAnswer(request, bits);
  static uint64_t lastPrompt = 0;
  const bool asked = handler && (media ? handler->OnRequestMediaAccessPermission(
                                             browser->AsBrowser(), browser->GetMainFrame(), origin, bits, answer.get())
                                       : handler->OnShowPermissionPrompt(browser->AsBrowser(), ++lastPrompt, origin,
                                                                         bits, answer.get()));
  if (!asked) {
    answer->Continue(CEF_PERMISSION_RESULT_DENY);
    browser->ReportOnce("permission " + kind, LOGSEVERITY_WARNING,
                        "permission refused: " + kind + " for " + origin + " (the application grants none)");
  }
  return TRUE;
}

// The page's fullscreen request: the application's window stays as it is.
gboolean OnEnterFullscreen(WebKitWebView*, gpointer data) {
  Of(data)->ReportOnce("fullscreen", LOGSEVERITY_WARNING,
                       "fullscreen refused: the application's window stays as it is");
  return TRUE;
}

}  // namespace

void ConnectPageRequests(RequestingPage* browser, WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), browser);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), browser);
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), browser);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnterFullscreen), browser);
}

}  // namespace cefrt
