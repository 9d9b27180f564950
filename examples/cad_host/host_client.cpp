/*
 * Answers the engine's callbacks in the place of the CAD application, printing what a page does
 * and what it is refused, and lets the host wait for a result. Callbacks print and update their
 * counters and flags first, then call Activity, which tests the condition stored by RunUntil and
 * ends the message loop once it holds. Sent notes outgoing messages: the latest bridge name
 * decides where dropped files go, and with recover set the copies are replayed to the page after
 * its render process ended and it was reloaded.
 */
#include "examples/cad_host/host_client.h"

#include <gio/gio.h>

#include <filesystem>
#include <iostream>
#include <span>

#include "examples/cad_host/file_watch.h"
#include "examples/cad_host/host_commands.h"
#include "platform/cef/cef_app.h"
#include "platform/os/os.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"
#include "webhost/scheme/app_url.h"

// The scheme is compared without regard to case; a URL shorter than the prefix simply does not
// match.
bool OwnPage(const std::string& url) { return os::SameTextIgnoringCase(url.substr(0, 6), "app://"); }

void HostClient::OnBeforeClose(CefRefPtr<CefBrowser>) {
  closed = true;
  Activity();
}

void HostClient::OnDevToolsMethodResult(CefRefPtr<CefBrowser>, int id, bool success, const void* result, size_t size) {
  // Only the answer to the call being waited for counts; results with another id are dropped. The
  // bytes are copied by size, as the engine's buffer is valid only during the callback.
  if (id != devToolsId) return;
  devToolsDone = true;
  devToolsSuccess = success;
  devToolsResult.assign(static_cast<const char*>(result), size);
  Activity();
}

bool HostClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                          CefRefPtr<CefProcessMessage> message) {
  // An event of a sub-frame (one of the application's own pages inside the page) says where it
  // came from; the page's own events read as they always have.
  std::cout << "event " << DescribeMessage(message);
  if (frame && !frame->IsMain()) std::cout << " from " << EscapeText(frame->GetURL().ToString());
  std::cout << std::endl;
  CefRefPtr<CefListValue> entries = message->GetArgumentList();
  // The last string entry that begins with data: wins, across entries and across messages, until a
  // later one replaces it.
  for (size_t i = 0; i < entries->GetSize(); ++i)
    if (entries->GetType(i) == VTYPE_STRING && entries->GetString(i).ToString().rfind("data:", 0) == 0)
      lastDataUrl = entries->GetString(i).ToString();
  // As the CAD application: F12 in a page opens the engine's inspector (or closes it), for
  // someone at the window.
  if (toggleDevTools && browser && message->GetName().ToString().ends_with(".OnToggleDevTools")) {
    CefRefPtr<CefBrowserHost> host = browser->GetHost();
    if (host->HasDevTools())
      host->CloseDevTools();
    else
      host->ShowDevTools(CefWindowInfo(), nullptr, CefBrowserSettings(), CefPoint());
  }
  // Counted after the line is printed and the data URL stored, so a wait that ends on this event
  // finds both.
  ++events;
  Activity();
  return true;
}

void HostClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) {
  std::cout << "loaded " << EscapeText(frame->GetURL().ToString()) << " (" << status << ")" << std::endl;
  // The page is back after its process ended: it gets again what the host had sent it.
  if (!recovering_.empty() && frame->IsMain()) {
    // Copies are sent because sending takes a message's contents away; the originals stay in the
    // list for a further recovery. Only the main frame's load triggers this, and clearing
    // recovering_ keeps later loads from replaying again.
    for (const CefRefPtr<CefProcessMessage>& message : sent) frame->SendProcessMessage(PID_RENDERER, message->Copy());
    std::cout << "recovered: the render process ended (" << EscapeText(recovering_) << "); page reloaded" << std::endl;
    recovering_.clear();
  }
  // Holds the status of whichever frame finishes loading first; later loads leave it alone.
  if (!loaded) firstStatus = status;
  loaded = true;
  if (frame->IsMain()) ++mainFrameLoads;
  Activity();
}

bool HostClient::OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t level, const CefString& message,
                                  const CefString& source, int line) {
  // Levels are ordered, so anything below a warning reads as "log". Only errors name their source,
  // with the line number when it is above zero.
  const char* kind = level >= LOGSEVERITY_ERROR ? "error" : level == LOGSEVERITY_WARNING ? "warning" : "log";
  // What a page prints is escaped: it can neither break the line nor pass for a native event.
  std::cout << "console " << kind << ": " << EscapeText(message.ToString());
  if (level >= LOGSEVERITY_ERROR && !source.empty())
    std::cout << " (" << EscapeText(source.ToString()) << (line > 0 ? ":" + std::to_string(line) : "") << ")";
  std::cout << std::endl;
  Activity();
  return true;
}

void HostClient::OnResourceLoadComplete(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request,
                                        CefRefPtr<CefResponse> response, int64_t length) {
  std::cout << "resource " << EscapeText(request->GetURL().ToString()) << ": " << response->GetStatus() << " "
            << response->GetMimeType().ToString() << ", " << length << " bytes" << std::endl;
  // Only files that were actually delivered, whole (200) or in part (206), are watched for
  // changes.
  if (watch && (response->GetStatus() == 200 || response->GetStatus() == 206)) Watch(request->GetURL().ToString());
  Activity();
}

bool HostClient::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool,
                                bool) {
  const std::string url = request->GetURL().ToString();
  // False lets the navigation go on: sub-frames may go anywhere, while the main frame is held to
  // the host's own pages and the exact start URL. True cancels it.
  if (!frame->IsMain() || OwnPage(url) || url == startUrl) return false;
  std::cout << "navigation refused: " << EscapeText(url) << std::endl;
  Activity();
  return true;
}

// True means the link was taken as one for the system's browser, which needs both a user gesture
// and an http or https URL. It stays true when openExternal is off or the launch fails, so the
// callers do not report a refusal as well.
bool HostClient::External(const std::string& url, bool userGesture) {
  const bool web =
      os::SameTextIgnoringCase(url.substr(0, 7), "http://") || os::SameTextIgnoringCase(url.substr(0, 8), "https://");
  if (!userGesture || !web) return false;
  std::cout << "external: " << EscapeText(url) << std::endl;
  if (openExternal) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      std::cout << "external: cannot be opened: " << EscapeText(error ? error->message : url) << std::endl;
      g_clear_error(&error);
    }
  }
  Activity();
  return true;
}

bool HostClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                               const CefString&, cef_window_open_disposition_t, bool user_gesture) {
  // Both outcomes return true, which cancels the popup: the engine opens no window of its own,
  // whether or not the link went outside.
  if (External(target_url.ToString(), user_gesture)) return true;
  std::cout << "popup refused: " << EscapeText(target_url.ToString()) << std::endl;
  Activity();
  return true;
}

bool HostClient::OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                  cef_window_open_disposition_t, bool user_gesture) {
  if (External(target_url.ToString(), user_gesture)) return true;
  std::cout << "navigation refused: " << EscapeText(target_url.ToString()) << std::endl;
  Activity();
  return true;
}

namespace {

// A URL as a line shows it: a data: URL of a megabyte is cut.
std::string ShortUrl(const std::string& url) {
  constexpr size_t kShown = 200;
  // Cut before escaping, so an escape sequence is never split; the printed text may therefore be
  // longer than 200 characters.
  return EscapeText(url.size() > kShown ? url.substr(0, kShown) + "..." : url);
}

// A download of one of the host's own pages (its blob: URLs too).
bool OwnDownload(const std::string& url) {
  return OwnPage(url) || os::SameTextIgnoringCase(url.substr(0, 11), "blob:app://");
}

// `folder`/`name`, or "name (2).ext" and so on when that is taken.
std::string FreeName(const std::string& folder, const std::string& name) {
  // Only the last dot splits the name: "a.tar.gz" becomes "a.tar (2).gz". A name whose only dot is
  // the first character, such as ".profile", has no extension and becomes ".profile (2)".
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = stem.size() == name.size() ? "" : name.substr(dot);
  std::string path = folder + "/" + name;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as a
  // taken name.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && n < 1000; ++n)
    path = folder + "/" + stem + " (" + std::to_string(n) + ")" + extension;
  return path;
}

const char* DialogWord(cef_jsdialog_type_t type) {
  return type == JSDIALOGTYPE_ALERT ? "alert" : type == JSDIALOGTYPE_CONFIRM ? "confirm" : "prompt";
}

// Media requests and permission prompts number their bits separately, so `media` picks the table
// to read them by. Audio and video capture together give "microphone and camera"; bits outside the
// table are left out, and if no bit is known the fallback text is returned.
std::string PermissionWords(uint32_t bits, bool media) {
  static const std::pair<uint32_t, const char*> kMedia[] = {{CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE, "microphone"},
                                                            {CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE, "camera"},
                                                            {CEF_MEDIA_PERMISSION_DESKTOP_VIDEO_CAPTURE, "screen"}};
  static const std::pair<uint32_t, const char*> kOther[] = {
      {CEF_PERMISSION_TYPE_GEOLOCATION, "geolocation"},
      {CEF_PERMISSION_TYPE_NOTIFICATIONS, "notifications"},
      {CEF_PERMISSION_TYPE_CLIPBOARD, "clipboard"},
      {CEF_PERMISSION_TYPE_POINTER_LOCK, "pointer lock"},
      {CEF_PERMISSION_TYPE_STORAGE_ACCESS, "storage access"},
      {CEF_PERMISSION_TYPE_PROTECTED_MEDIA_IDENTIFIER, "media keys"},
      {CEF_PERMISSION_TYPE_DEVICE_INFO, "device info"}};
  std::string words;
  for (const auto& [bit, word] : media ? std::span<const std::pair<uint32_t, const char*>>(kMedia)
                                       : std::span<const std::pair<uint32_t, const char*>>(kOther))
    if (bits & bit) words += (words.empty() ? "" : " and ") + std::string(word);
  return words.empty() ? "an unknown permission" : words;
}

}  // namespace

bool HostClient::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& suggested,
                                  CefRefPtr<CefBeforeDownloadCallback> callback) {
  const std::string url = item->GetURL().ToString();
  // Two conditions must hold: a download folder was given, and the URL belongs to an own page. A
  // foreign frame is refused even with a folder set.
  if (downloads.empty() || !OwnDownload(url)) {
    std::cout << "download refused: " << ShortUrl(url) << " (suggested " << EscapeText(suggested.ToString()) << ")"
              << std::endl;
    Activity();
    return false;
  }
  // The false asks for no save dialog; the file goes straight to the free name.
  callback->Continue(FreeName(downloads, suggested.ToString()), false);
  return true;
}

void HostClient::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                   CefRefPtr<CefDownloadItemCallback>) {
  // Progress reports are neither printed nor counted as activity; only a completed or cancelled
  // download is.
  if (item->IsComplete())
    std::cout << "downloaded: " << EscapeText(item->GetFullPath().ToString()) << " (" << item->GetReceivedBytes()
              << " bytes)" << std::endl;
  else if (item->IsCanceled())
    std::cout << "download failed: " << EscapeText(item->GetFullPath().ToString()) << std::endl;
  else
    return;
  Activity();
}

bool HostClient::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t type, const CefString& message,
                            const CefString&, CefRefPtr<CefJSDialogCallback> callback, bool&) {
  std::cout << "dialog: " << DialogWord(type) << " \"" << EscapeText(message.ToString()) << "\"" << std::endl;
  // Answered at once, so the page's script does not stay blocked on the dialog. The text matters
  // only to a prompt: accepted with "My plan", it returns that, while a confirm returns true.
  callback->Continue(acceptDialogs, dialogText);
  Activity();
  return true;
}

bool HostClient::OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& message, bool,
                                      CefRefPtr<CefJSDialogCallback> callback) {
  std::cout << "dialog: beforeunload \"" << EscapeText(message.ToString()) << "\"" << std::endl;
  callback->Continue(acceptDialogs, "");
  Activity();
  return true;
}

bool HostClient::OnPrintDialog(CefRefPtr<CefBrowser> browser, bool, CefRefPtr<CefPrintDialogCallback> callback) {
  const std::string url = browser->GetMainFrame()->GetURL().ToString();
  std::cout << "print refused: " << EscapeText(url.substr(0, url.find('/', url.find("://") + 3))) << std::endl;
  callback->Cancel();
  Activity();
  return true;
}

bool HostClient::OnRequestMediaAccessPermission(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& origin,
                                                uint32_t requested, CefRefPtr<CefMediaAccessCallback> callback) {
  std::cout << "permission refused: " << PermissionWords(requested, true) << " for " << EscapeText(origin.ToString())
            << std::endl;
  callback->Cancel();
  Activity();
  return true;
}

bool HostClient::OnShowPermissionPrompt(CefRefPtr<CefBrowser>, uint64_t, const CefString& origin, uint32_t requested,
                                        CefRefPtr<CefPermissionPromptCallback> callback) {
  std::cout << "permission refused: " << PermissionWords(requested, false) << " for " << EscapeText(origin.ToString())
            << std::endl;
  // The prompt is settled here with a denial, and true tells the engine that no prompt of its own
  // is needed.
  callback->Continue(CEF_PERMISSION_RESULT_DENY);
  Activity();
  return true;
}

void HostClient::FileChanged(const std::string& name) {
  // The first name is kept until `changed` is emptied; further changes before then are not stored
  // but still count as activity.
  if (changed.empty()) changed = name;
  Activity();
}

void HostClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t, int,
                                           const CefString& why) {
  constexpr size_t kMaxRecoveries = 3;
  constexpr auto kRecoveryWindow = std::chrono::seconds(60);
  const auto now = std::chrono::steady_clock::now();
  while (!recoveries_.empty() && now - recoveries_.front() > kRecoveryWindow) recoveries_.pop_front();
  // At most three reloads within the window: after ends at 0, 10 and 20 seconds, a fourth at 30
  // gives up, whereas one at 61 is recovered because the first has aged out. recovering_ tells
  // OnLoadEnd to replay the sent messages.
  if (recover && browser && recoveries_.size() < kMaxRecoveries) {
    recoveries_.push_back(now);
    recovering_ = why.ToString();
    browser->Reload();
    Activity();
    return;
  }
  terminated = true;
  terminationReason = why;
  // Quits without asking the waiting condition, which may never come true now; RunUntil then
  // returns whatever it yields.
  CefQuitMessageLoop();
}

bool HostClient::OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, void*, bool* is_keyboard_shortcut) {
  // Only a key already marked as a shortcut by the caller is considered.
  if (!is_keyboard_shortcut || !*is_keyboard_shortcut) return false;
  const int key = event.windows_key_code;
  std::string name;
  // The modifiers must match exactly, so Ctrl+Shift+S is not taken as Ctrl+S. An unmatched key
  // returns false and goes on its usual way; true keeps it from the page.
  if (event.modifiers == EVENTFLAG_CONTROL_DOWN && (key == 'N' || key == 'O' || key == 'S' || key == 'Q'))
    name = std::string("Ctrl+") + static_cast<char>(key);
  else if (event.modifiers == 0 && key == 0x70)
    name = "F1";
  if (name.empty()) return false;
  std::cout << "shortcut: " << name << std::endl;
  ++shortcuts;
  Activity();
  return true;
}

void HostClient::Sent(CefRefPtr<CefProcessMessage> message) {
  const std::string name = message->GetName();
  // The part before the dot names the bridge: "TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData"
  // leaves "TCefV8HandlerThreeJsFrame". Messages with another prefix leave dialog_ unchanged, so
  // it names the last bridge addressed.
  if (name.rfind("TCefV8Handler", 0) == 0) dialog_ = name.substr(0, name.find('.'));
  if (recover) sent.push_back(message->Copy());
}

namespace {
const char* const kWelcomeBridge = "TCefV8HandlerWelcomeDialog";
const char* const kViewerBridge = "TCefV8HandlerThreeJsFrame";
}  // namespace

void HostClient::OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) {
  std::cout << "focus: out of the page " << (next ? "forward; back to its first" : "backward; back to its last")
            << " control" << std::endl;
  // The focus is handed straight back; otherwise further keys would not reach the page.
  browser->GetHost()->SetFocus(true);
  Activity();
}

bool HostClient::OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> data, DragOperationsMask) {
  std::vector<CefString> files;
  // A drag without files is left to the page, and one over the welcome dialog or the viewer goes
  // on to OnDrop. Elsewhere true cancels the drag, so the page never sees the drop.
  if (!data->GetFileNames(files) || dialog_ == kWelcomeBridge || dialog_ == kViewerBridge) return false;
  for (const CefString& file : files) std::cout << "drop refused: " << EscapeText(file.ToString()) << std::endl;
  ++drops;
  Activity();
  return true;
}

bool HostClient::OnDrop(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> data, DragOperationsMask) {
  std::vector<CefString> files;
  if (!data->GetFileNames(files)) return false;
  for (const CefString& file : files) std::cout << "dropped: " << EscapeText(file.ToString()) << std::endl;
  // OnDragEnter lets files through for two bridges only, so the other branch is the viewer.
  if (dialog_ == kWelcomeBridge)
    for (const CefString& file : files) std::cout << "open: " << EscapeText(file.ToString()) << std::endl;
  else
    ShowModel(browser, files);
  // Said once all of it is printed: a wait for a line of it ends now.
  ++drops;
  Activity();
  return true;
}

// Needs at least one file, as it takes the front of the list. A file that cannot be read is
// reported and nothing is sent.
void HostClient::ShowModel(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& files) {
  // The viewer shows one model: the first.
  const std::string path = files.front().ToString();
  for (size_t i = 1; i < files.size(); ++i)
    std::cout << "drop: the viewer shows one model; left out: " << EscapeText(files[i].ToString()) << std::endl;
  std::string bytes, error;
  if (!ReadWholeFile(path, bytes, error)) {
    std::cout << "drop: " << EscapeText(error) << std::endl;
    return;
  }
  // Finds the last dot or slash, whichever comes later, so a dot in a folder's name is not taken
  // for an extension: "/a/part.stl" gives "stl", while "/a.b/part" gives an empty string.
  const size_t cut = path.find_last_of("./");
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(std::string(kViewerBridge) + ".loadSceneFromBinaryData");
  CefRefPtr<CefListValue> entries = message->GetArgumentList();
  entries->SetBinary(0, CefBinaryValue::Create(bytes.data(), bytes.size()));
  entries->SetString(1, cut != std::string::npos && path[cut] == '.' ? path.substr(cut + 1) : std::string());
  entries->SetBool(2, true);
  std::cout << "> send " << DescribeMessage(message) << std::endl;
  // Described and recorded before sending, because sending gives the message's contents away and
  // leaves nothing to copy.
  Sent(message);
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
}

// Runs the message loop until `done` holds, the time is up or the render process is gone for good,
// and returns whether `done` holds at the end. There is one until_, so `done` must not start a
// wait of its own.
bool HostClient::RunUntil(std::function<bool()> done, int timeoutMs) {
  // Checked before the loop starts, since a condition that already holds might see no further
  // activity to end the wait.
  if (done() || terminated) return done();
  until_ = std::move(done);
  // A posted timer cannot be taken back, so it carries its number. If wait 1 ends early the
  // counter goes to 2 and the next wait gets 3; the old timer then finds 1 is not 3 and leaves the
  // new loop alone.
  const int generation = ++generation_;
  CefPostDelayedTask(TID_UI, new FunctionTask([this, generation] {
                       if (generation == generation_) CefQuitMessageLoop();
                     }),
                     timeoutMs);
  CefRunMessageLoop();
  ++generation_;
  bool result = until_();
  // Cleared so that activity between waits does not test an old condition or quit a loop.
  until_ = nullptr;
  return result;
}

void HostClient::Watch(const std::string& url) {
  std::string path = mvcef::GrantedFileOfUrl(url);
  // A granted file's URL is tried first, then an own page's URL is mapped under the scheme's root;
  // a URL that gives no path is not watched.
  if (path.empty() && OwnPage(url)) path = mvcef::MapAppUrl(url, AppSchemeRootPath());
  if (path.empty()) return;
  for (char& c : path)
    if (c == '\\') c = '/';
  watch->Add(path, url.substr(0, url.find_first_of("?#")));
}

// Callers must finish their printing and state changes first, as the waiting condition is tested
// right here. Outside a wait only the counter moves.
void HostClient::Activity() {
  ++activity;
  if (until_ && until_()) CefQuitMessageLoop();
}
