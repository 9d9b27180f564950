#pragma once
// cad_host's client of its browser, as the CAD application's would be: it prints what the browser
// reports (native events, loads, console lines, resources, refused navigations and popups), keeps
// the application's rules on navigation, and runs the message loop until what the host waits for
// has happened.

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/cef/cef_client.h"
#include "platform/cef/cef_task.h"

class FileWatch;

// A function run as a task of the framework's.
class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

// The host's own pages are those it serves: app URLs.
bool OwnPage(const std::string& url);

class HostClient : public CefClient,
                   public CefLoadHandler,
                   public CefDisplayHandler,
                   public CefRequestHandler,
                   public CefLifeSpanHandler,
                   public CefKeyboardHandler,
                   public CefDownloadHandler,
                   public CefJSDialogHandler,
                   public CefPrintHandler,
                   public CefPermissionHandler,
                   public CefDragHandler,
                   public CefFocusHandler,
                   public CefDevToolsMessageObserver {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefPrintHandler> GetPrintHandler() override { return this; }
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }

  void OnBeforeClose(CefRefPtr<CefBrowser>) override;
  void OnDevToolsMethodResult(CefRefPtr<CefBrowser>, int id, bool success, const void* result, size_t size) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override;
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t level, const CefString& message,
                        const CefString& source, int line) override;
  void OnResourceLoadComplete(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request,
                              CefRefPtr<CefResponse> response, int64_t length) override;
  // As the CAD application: its main frame stays on its own pages (and the page it was told to
  // open); sub-frames may show what they like (the news come from the internet), and no page opens
  // windows.
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool,
                      bool) override;
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url, const CefString&,
                     cef_window_open_disposition_t, bool user_gesture) override;
  // As the CAD application: a web page the user clicked to goes to the system browser (an http(s)
  // URL of a user's gesture, from a link in any frame or a popup), never into the dialog.
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                        cef_window_open_disposition_t, bool user_gesture) override;
  // Ends the run (exit 3), or with --recover reloads the page and sends it again the messages the
  // host had sent it: at most 3 times in 60 seconds.
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t, int,
                                 const CefString& why) override;
  // The CAD application's accelerators, with the focus anywhere in a page: Ctrl+N, Ctrl+O, Ctrl+S,
  // Ctrl+Q and F1 are the host's (printed as "shortcut: Ctrl+O"), never the page's.
  bool OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, void*, bool* is_keyboard_shortcut) override;
  // A message the host sent the page, kept to be sent again after a recovery.
  void Sent(CefRefPtr<CefProcessMessage> message);
  // As the CAD application: no download unless the user named a folder for them (--downloads), and
  // then only the application's own pages'; a file of that name already there is kept, the
  // download gets a name of its own beside it.
  bool OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& suggested,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback>) override;
  // An own page's dialog is printed and answered as --dialogs says, at once: nobody sits at a
  // window to answer it, and the page's script waits for the answer.
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString& origin_url, cef_jsdialog_type_t type,
                  const CefString& message, const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& message, bool is_reload,
                            CefRefPtr<CefJSDialogCallback> callback) override;
  // The CAD application prints its drawings itself: a page's print() is refused.
  bool OnPrintDialog(CefRefPtr<CefBrowser> browser, bool, CefRefPtr<CefPrintDialogCallback> callback) override;
  // And it grants a page nothing of the desktop.
  bool OnRequestMediaAccessPermission(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& origin,
                                      uint32_t requested, CefRefPtr<CefMediaAccessCallback> callback) override;
  bool OnShowPermissionPrompt(CefRefPtr<CefBrowser>, uint64_t, const CefString& origin, uint32_t requested,
                              CefRefPtr<CefPermissionPromptCallback> callback) override;

  // As the CAD application: files dragged onto one of its dialogs are its to open; onto another
  // page they are refused ("drop refused: PATH"). A link or text is the page's.
  bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> data, DragOperationsMask) override;
  // Dropped files are printed ("dropped: PATH"); the welcome dialog opens each drawing ("open:
  // PATH"), the viewer shows the first model (its bytes sent with loadSceneFromBinaryData).
  bool OnDrop(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> data, DragOperationsMask) override;

  // As the CAD application with no other controls: the focus the page gives up comes back to it,
  // to its first control after its last, to its last before its first.
  void OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) override;

  // A watched file changed: the host reloads the page once it is done with its commands.
  void FileChanged(const std::string& name);
  // Runs the message loop until `done` holds, the render process ends or `timeoutMs` passes; what
  // `done` says then.
  bool RunUntil(std::function<bool()> done, int timeoutMs);

  std::string startUrl;                            // the page the host opens
  bool recover = false;                            // --recover
  std::vector<CefRefPtr<CefProcessMessage>> sent;  // to the page since its load (for a recovery)
  std::string downloads;                           // --downloads: the folder own pages' downloads go to (none: refused)
  bool acceptDialogs = false;  // --dialogs=accept[:TEXT]: OK (with TEXT for a prompt), else dismissed
  std::string dialogText;
  FileWatch* watch = nullptr;   // --watch
  std::string changed;          // the watched file whose change the host has not yet acted on
  bool toggleDevTools = false;  // OnToggleDevTools opens and closes the inspector
  bool openExternal = false;    // external URLs are opened with the desktop's browser (--window)
  int events = 0;
  int shortcuts = 0;        // accelerators taken
  int drops = 0;            // drags of files dropped or refused
  std::string lastDataUrl;  // the last data: URL a native event carried
  int activity = 0;
  bool loaded = false;
  int mainFrameLoads = 0;  // loads of the main frame that ended
  int firstStatus = 0;     // of the page the host opened
  bool terminated = false;
  bool closed = false;
  int devToolsId = 0;
  bool devToolsDone = false, devToolsSuccess = false;
  std::string devToolsResult;
  std::string terminationReason;

 private:
  // The file an app URL the page loaded names, watched for changes (--watch).
  void Watch(const std::string& url);
  void Activity();
  // The first of dropped `files` read and sent to the viewer.
  void ShowModel(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& files);
  // Hands an http(s) URL of a user's gesture to the system browser; false for any other.
  bool External(const std::string& url, bool userGesture);
  std::string dialog_;  // the bridge of the dialog shown, as the host's last message to it named it
  std::function<bool()> until_;
  std::deque<std::chrono::steady_clock::time_point> recoveries_;
  std::string recovering_;  // why the page is being reloaded, until it has loaded
  int generation_ = 0;
  IMPLEMENT_REFCOUNTING(HostClient);
};
