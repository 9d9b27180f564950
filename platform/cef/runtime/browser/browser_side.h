#pragma once
// The browser process's browsers: each one a render process started from the settings'
// sub-process executable, connected through a socket pair. A reader thread takes the renderer's
// frames; resource requests go to the browser's worker thread, where the registered scheme handler
// factory answers them; everything for the client is posted to the UI loop.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/cef/cef_client.h"
#include "platform/cef/runtime/common/channel.h"

namespace cefrt {

class HostBrowser;

class HostFrame : public CefFrame {
 public:
  explicit HostFrame(HostBrowser* browser, std::string url) : browser_(browser), url_(std::move(url)) {}
  bool IsValid() override;
  bool IsMain() override { return true; }
  CefString GetName() override { return ""; }
  CefString GetIdentifier() override;
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }  // scripts run in the renderer
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

 private:
  HostBrowser* browser_;  // not counted: the browser owns its frame
  std::string url_;
  IMPLEMENT_REFCOUNTING(HostFrame);
};

class HostBrowser : public CefBrowser, public CefBrowserHost {
 public:
  // Starts the render process; null when it cannot be started.
  static CefRefPtr<HostBrowser> Create(CefRefPtr<CefClient> client, const std::string& url);
  ~HostBrowser() override;

  // CefBrowser
  bool IsValid() override { return !closed_; }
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

  // A frame to the renderer; false when it is gone.
  bool Send(FrameKind kind, const std::string& payload);

 private:
  HostBrowser(int id, CefRefPtr<CefClient> client, const std::string& url);
  bool Launch(const std::string& url);
  void ReadLoop();
  void WorkLoop();
  void Serve(uint32_t requestId, const std::string& url);
  // Waits up to `timeoutMs` for the renderer to end, then ends it by force; its wait status.
  int Reap(int timeoutMs);
  // Runs `task` on the UI thread while the browser is open.
  void PostToClient(std::function<void(HostBrowser&)> task);

  const int id_;
  CefRefPtr<CefClient> client_;  // touched on the UI thread only
  CefRefPtr<HostFrame> frame_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::mutex writeMutex_;
  std::mutex reapMutex_;
  bool reaped_ = false;
  int waitStatus_ = 0;
  std::atomic<bool> closed_{false};
  std::thread reader_, worker_;
  std::mutex workMutex_;
  std::condition_variable workWake_;
  std::deque<std::pair<uint32_t, std::string>> work_;
  bool stopWork_ = false;
  IMPLEMENT_REFCOUNTING(HostBrowser);
};

// The browsers still open, closed at shutdown.
void CloseAllBrowsers();

}  // namespace cefrt
