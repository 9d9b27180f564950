#pragma once
// cad_host's client of its browser, as the CAD application's would be: it prints what the browser
// reports (native events, loads, console lines, resources, refused navigations and popups), keeps
// the application's rules on navigation, and runs the message loop until what the host waits for
// has happened.

#include <functional>
#include <string>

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
                   public CefDownloadHandler,
                   public CefJSDialogHandler,
                   public CefPrintHandler,
                   public CefPermissionHandler,
                   public CefDevToolsMessageObserver {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefPrintHandler> GetPrintHandler() override { return this; }
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override { return this; }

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
                     cef_window_open_disposition_t, bool) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t, int, const CefString& why) override;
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

  // A watched file changed: the host reloads the page once it is done with its commands.
  void FileChanged(const std::string& name);
  // Runs the message loop until `done` holds, the render process ends or `timeoutMs` passes; what
  // `done` says then.
  bool RunUntil(std::function<bool()> done, int timeoutMs);

  std::string startUrl;        // the page the host opens
  std::string downloads;       // --downloads: the folder own pages' downloads go to (none: refused)
  bool acceptDialogs = false;  // --dialogs=accept[:TEXT]: OK (with TEXT for a prompt), else dismissed
  std::string dialogText;
  FileWatch* watch = nullptr;   // --watch
  std::string changed;          // the watched file whose change the host has not yet acted on
  bool toggleDevTools = false;  // OnToggleDevTools opens and closes the inspector
  int events = 0;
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
  std::function<bool()> until_;
  int generation_ = 0;
  IMPLEMENT_REFCOUNTING(HostClient);
};
