#include "examples/cad_host/host_client.h"

#include <iostream>

#include "examples/cad_host/file_watch.h"
#include "examples/cad_host/host_commands.h"
#include "platform/cef/cef_app.h"
#include "platform/os/os.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"
#include "webhost/scheme/app_url.h"

bool OwnPage(const std::string& url) { return os::SameTextIgnoringCase(url.substr(0, 6), "app://"); }

void HostClient::OnBeforeClose(CefRefPtr<CefBrowser>) {
  closed = true;
  Activity();
}

void HostClient::OnDevToolsMethodResult(CefRefPtr<CefBrowser>, int id, bool success, const void* result, size_t size) {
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
  ++events;
  Activity();
  return true;
}

void HostClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) {
  std::cout << "loaded " << EscapeText(frame->GetURL().ToString()) << " (" << status << ")" << std::endl;
  if (!loaded) firstStatus = status;
  loaded = true;
  if (frame->IsMain()) ++mainFrameLoads;
  Activity();
}

bool HostClient::OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t level, const CefString& message,
                                  const CefString& source, int line) {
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
  if (watch && (response->GetStatus() == 200 || response->GetStatus() == 206)) Watch(request->GetURL().ToString());
  Activity();
}

bool HostClient::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool,
                                bool) {
  const std::string url = request->GetURL().ToString();
  if (!frame->IsMain() || OwnPage(url) || url == startUrl) return false;
  std::cout << "navigation refused: " << EscapeText(url) << std::endl;
  Activity();
  return true;
}

bool HostClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                               const CefString&, cef_window_open_disposition_t, bool) {
  std::cout << "popup refused: " << EscapeText(target_url.ToString()) << std::endl;
  Activity();
  return true;
}

void HostClient::FileChanged(const std::string& name) {
  if (changed.empty()) changed = name;
  Activity();
}

void HostClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t, int, const CefString& why) {
  terminated = true;
  terminationReason = why;
  CefQuitMessageLoop();
}

bool HostClient::RunUntil(std::function<bool()> done, int timeoutMs) {
  if (done() || terminated) return done();
  until_ = std::move(done);
  const int generation = ++generation_;
  CefPostDelayedTask(TID_UI, new FunctionTask([this, generation] {
                       if (generation == generation_) CefQuitMessageLoop();
                     }),
                     timeoutMs);
  CefRunMessageLoop();
  ++generation_;
  bool result = until_();
  until_ = nullptr;
  return result;
}

void HostClient::Watch(const std::string& url) {
  std::string path = mvcef::GrantedFileOfUrl(url);
  if (path.empty() && OwnPage(url)) path = mvcef::MapAppUrl(url, AppSchemeRootPath());
  if (path.empty()) return;
  for (char& c : path)
    if (c == '\\') c = '/';
  watch->Add(path, url.substr(0, url.find_first_of("?#")));
}

void HostClient::Activity() {
  ++activity;
  if (until_ && until_()) CefQuitMessageLoop();
}
