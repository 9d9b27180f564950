#pragma once
// What the handlers of a page's requests to the desktop (page_requests.h, downloads.h) need of the
// browser the page is in: its client, what it knows of the page's frames, and its console. The
// browser (view_browser.h) is one.

#include <string>
#include <vector>

#include "platform/cef/cef_client.h"
#include "platform/cef/runtime/common/user_message.h"

typedef struct _GtkWidget GtkWidget;

namespace cefrt {

class RequestingPage : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBrowser> AsBrowser() = 0;
  virtual bool IsValid() = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  // The main frame's URL.
  virtual std::string Url() const = 0;
  virtual GtkWidget* Window() const = 0;
  // The frame the page's web process described by this id; null for one never described.
  virtual const FrameInfo* KnownFrame(const std::string& frameId) const = 0;
  // The origins of the frames the page has shown that are not the application's own ("null" for
  // an opaque one), in order, each once.
  virtual std::vector<std::string> ForeignOrigins() const = 0;
  // The frame of the oldest word not yet taken that it opens a dialog of `kind` (empty when none).
  virtual std::string TakeDialogNote(const std::string& kind) = 0;
  // On the client's console (its display handler): now, or once for each `key`.
  virtual void Report(cef_log_severity_t level, const std::string& text, const std::string& source) = 0;
  virtual void ReportOnce(const std::string& key, cef_log_severity_t level, const std::string& text) = 0;
};

}  // namespace cefrt
