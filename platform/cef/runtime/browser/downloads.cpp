/*
 * Turns WebKit's download signals into calls on the client's CefDownloadHandler, with one object
 * serving as the item and as both callbacks. OnDownloadStarted finds the page and makes the
 * object; Decide asks the client, which must call Continue before its handler returns; Progress
 * reports while data arrives; Finished moves the temporary file to the target or removes it.
 * WebKit emits "finished" after "failed" too, so Failed only marks the state and the cleanup has
 * one place. A weak reference on the WebKitDownload ends the engine's share in the object, which a
 * client may go on holding.
 */
#include "platform/cef/runtime/browser/downloads.h"

#include <unistd.h>
#include <webkit/webkit.h>

#include <cerrno>
#include <cstring>

#include "platform/cef/runtime/browser/download_file.h"
#include "platform/cef/runtime/browser/requesting_page.h"

namespace cefrt {
namespace {

class Download : public CefDownloadItem, public CefBeforeDownloadCallback, public CefDownloadItemCallback {
 public:
  Download(WebKitDownload* download, CefRefPtr<RequestingPage> browser, uint32_t id)
      : download_(download), browser_(std::move(browser)), id_(id) {
    // Copied now, so that GetURL still answers once the engine's download has gone.
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    url_ = uri ? uri : "";
  }

  // CefDownloadItem
  bool IsValid() override { return true; }
  bool IsInProgress() override { return state_ == State::kWriting; }
  bool IsComplete() override { return state_ == State::kComplete; }
  bool IsCanceled() override { return state_ == State::kCanceled; }
  // Live from the engine while it has the download, then the count that Gone stored.
  int64_t GetReceivedBytes() override {
    return download_ ? static_cast<int64_t>(webkit_download_get_received_data_length(download_)) : received_;
  }
  int64_t GetTotalBytes() override {
    WebKitURIResponse* response = download_ ? webkit_download_get_response(download_) : nullptr;
    const guint64 length = response ? webkit_uri_response_get_content_length(response) : 0;
    // 0 stands for no response yet or no length given by the server; both are told as -1.
    return length > 0 ? static_cast<int64_t>(length) : -1;
  }
  uint32_t GetId() override { return id_; }
  CefString GetURL() override { return url_; }
  // The path the client chose, never the temporary one; empty until Continue succeeds.
  CefString GetFullPath() override { return target_; }
  CefString GetSuggestedFileName() override { return suggested_; }
  CefString GetMimeType() override {
    WebKitURIResponse* response = download_ ? webkit_download_get_response(download_) : nullptr;
    const char* mime = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    return mime ? mime : "";
  }

  // CefBeforeDownloadCallback: only while the client is asked (see Decide).
  void Continue(const CefString& download_path, bool) override {
    // A late call, or a second one after a path was taken, does nothing. A path that fails leaves
    // kAsking, so the client may try another within the same OnBeforeDownload.
    if (!deciding_ || state_ != State::kAsking) return;
    const std::string path = download_path.ToString();
    std::string temp;
    if (path.empty() || path[0] != '/' || path.back() == '/' || !MakeDownloadTemp(path, temp)) {
      browser_->Report(LOGSEVERITY_ERROR,
                       "the download of " + url_ + " cannot be written to " + path + ": " +
                           (path.empty() || path[0] != '/' ? "not a full path" : std::strerror(errno)),
                       browser_->Url());
      return;
    }
    target_ = path;
    temp_ = temp;
    // The temporary file is this download's alone: the engine writes over the empty file made for it.
    webkit_download_set_allow_overwrite(download_, TRUE);
    webkit_download_set_destination(download_, temp_.c_str());
    state_ = State::kWriting;
  }

  // CefDownloadItemCallback
  void Cancel() override {
    // The state stays as it is here: WebKit reports the cancel through "failed", and Failed marks
    // it.
    if (download_ && (state_ == State::kAsking || state_ == State::kWriting)) webkit_download_cancel(download_);
  }

  // The engine asks where to write: the client decides now.
  bool Decide(const char* suggested) {
    suggested_ = SafeDownloadName(suggested ? suggested : "");
    CefRefPtr<CefClient> client = browser_->GetClient();
    CefRefPtr<CefDownloadHandler> handler = client ? client->GetDownloadHandler() : nullptr;
    deciding_ = true;
    const bool taken = handler && handler->OnBeforeDownload(browser_->AsBrowser(), this, suggested_, this);
    deciding_ = false;
    // Both are needed: the handler returned true, and its Continue got a temporary file.
    if (taken && state_ == State::kWriting) {
      Updated();
      return true;
    }
    // A handler's refusal is the client's own choice and is not logged.
    if (!handler)
      browser_->Report(LOGSEVERITY_WARNING,
                       "the download of " + url_ + " (" + suggested_ + ") was cancelled: the application takes none",
                       browser_->Url());
    // If the client continued but returned false, temp_ is set already; with kCanceled, Finished
    // unlinks that file instead of moving it.
    state_ = State::kCanceled;
    webkit_download_cancel(download_);
    return true;
  }

  // A download already complete or cancelled keeps its state.
  void Failed() {
    if (state_ == State::kWriting || state_ == State::kAsking) state_ = State::kCanceled;
  }

  // The engine is done with the file: put it in place, or take the partial one away.
  void Finished() {
    if (state_ == State::kWriting) {
      if (MoveDownloadIntoPlace(temp_, target_)) {
        state_ = State::kComplete;
      } else {
        // Kept at once, since the calls that follow may change errno.
        const int why = errno;
        state_ = State::kCanceled;
        browser_->Report(LOGSEVERITY_ERROR,
                         "the download of " + url_ + " was not put in place: " +
                             (why == EEXIST ? target_ + " is there already, and is kept" : std::strerror(why)),
                         browser_->Url());
      }
    }
    if (!temp_.empty() && state_ != State::kComplete) unlink(temp_.c_str());
    // A download that never got a temporary file ends without a report to the client.
    if (state_ == State::kComplete || !temp_.empty()) Updated();
    // Emptied so that Gone does not unlink the same path again.
    temp_.clear();
  }

  // Removes a temporary file still left when the engine's download is destroyed.
  void Gone() {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    // Must come before the pointer is cleared: with a null download_, GetReceivedBytes only gives
    // received_ back.
    received_ = GetReceivedBytes();
    download_ = nullptr;
  }

  void Progress() {
    // A few reports a second at most: the engine says each piece it receives.
    const gint64 now = g_get_monotonic_time();
    // Microseconds: after a report at 1,000,000, a piece at 1,200,000 is passed over and one at
    // 1,250,000 is reported.
    if (state_ != State::kWriting || now - lastReport_ < 250000) return;
    Updated();
  }

 private:
  // Continue leads from kAsking to kWriting, and only a successful move into place gives
  // kComplete.
  enum class State { kAsking, kWriting, kComplete, kCanceled };

  void Updated() {
    lastReport_ = g_get_monotonic_time();
    CefRefPtr<CefClient> client = browser_->IsValid() ? browser_->GetClient() : nullptr;
    if (CefRefPtr<CefDownloadHandler> handler = client ? client->GetDownloadHandler() : nullptr)
      handler->OnDownloadUpdated(browser_->AsBrowser(), this, this);
  }

  WebKitDownload* download_;  // not counted: the download holds this item until it goes (Gone)
  int64_t received_ = 0;
  CefRefPtr<RequestingPage> browser_;
  uint32_t id_;
  // A temp_ that is not empty means a file this download may still have to remove.
  std::string url_, suggested_, target_, temp_;
  State state_ = State::kAsking;
  bool deciding_ = false;
  gint64 lastReport_ = 0;
  IMPLEMENT_REFCOUNTING(Download);
};

Download* Of(gpointer data) { return static_cast<Download*>(data); }

void OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  static uint32_t lastId = 0;
  // TakeDownloads passed the function pointer as the signal's data; the type here must match its
  // parameter.
  auto find = reinterpret_cast<CefRefPtr<RequestingPage> (*)(WebKitWebView*)>(data);
  // WebKit gives a null view for a download no page began, so `find` has to accept null.
  CefRefPtr<RequestingPage> browser = find(webkit_download_get_web_view(download));
  if (!browser || !browser->GetClient()) {
    // Not a page's (or its browser has gone): nobody to ask.
    webkit_download_cancel(download);
    return;
  }
  auto* item = new Download(download, browser, ++lastId);
  item->AddRef();  // the signals' own, let go with the download
  g_signal_connect(
      download, "decide-destination",
      G_CALLBACK(+[](WebKitDownload*, gchar* name, gpointer data) -> gboolean { return Of(data)->Decide(name); }),
      item);
  g_signal_connect(download, "received-data",
                   G_CALLBACK(+[](WebKitDownload*, guint64, gpointer data) { Of(data)->Progress(); }), item);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, gpointer data) { Of(data)->Failed(); }),
                   item);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer data) { Of(data)->Finished(); }),
                   item);
  g_object_weak_ref(
      G_OBJECT(download),
      +[](gpointer data, GObject*) {
        // Gone comes first, as Release may delete the item.
        Of(data)->Gone();
        Of(data)->Release();
      },
      item);
}

}  // namespace

void TakeDownloads(WebKitNetworkSession* session, CefRefPtr<RequestingPage> (*find)(WebKitWebView* view)) {
  static WebKitNetworkSession* taken = nullptr;
  // A second connection to the same session would make two items for each download. The `find` of
  // the first call stays in use.
  if (taken == session) return;
  taken = session;
  g_signal_connect(session, "download-started", G_CALLBACK(OnDownloadStarted), reinterpret_cast<gpointer>(find));
}

}  // namespace cefrt
