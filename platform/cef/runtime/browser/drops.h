#pragma once
// Drags from the desktop over a browser's window: the window sees each before the engine does and
// asks the client (CefDragHandler), and the framework's own drag source brings the client's drags
// (CefBrowserHost::DragTargetDragEnter) as a user's hand would, through the display server.
//
// The engine is never left to do what it does with a drop by itself: open a dropped file or link
// as the page, or hand a file to whatever frame is under the pointer (one of the web's, say). A
// drag of files passes over the page (its DOM sees the drag's kinds, "Files", not the files) and
// its drop is the client's alone; a link or text is the page's only when the client leaves it to
// the page, and the page then never leaves for it. Everything is on the UI thread.

#include <gdk/gdk.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cef/cef_desktop_handlers.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkDropTargetAsync GtkDropTargetAsync;
typedef struct _GtkEventController GtkEventController;

namespace cefrt {

class RequestingPage;

class DragData : public CefDragData {
 public:
  explicit DragData(bool readOnly = false) : readOnly_(readOnly) {}
  bool IsReadOnly() override { return readOnly_; }
  bool IsLink() override { return !link_.empty(); }
  bool IsFragment() override { return !text_.empty(); }
  bool IsFile() override { return !files_.empty(); }
  CefString GetLinkURL() override { return link_; }
  CefString GetFragmentText() override { return text_; }
  CefString GetFileName() override { return files_.empty() ? std::string() : files_.front(); }
  bool GetFileNames(std::vector<CefString>& names) override;
  void SetLinkURL(const CefString& url) override;
  void SetFragmentText(const CefString& text) override;
  void AddFile(const CefString& path, const CefString& display_name) override;

  const std::vector<std::string>& Files() const { return files_; }
  // Filled from what a drop reads, before the client sees it read-only.
  void Fill(std::vector<std::string> files, std::string link, std::string text);

 private:
  bool readOnly_;
  std::vector<std::string> files_;
  std::string link_, text_;
  IMPLEMENT_REFCOUNTING(DragData);
};

// The window's end of drags. Drags that begin in the window itself (the page's own) are the
// engine's.
class DropTarget {
 public:
  DropTarget(RequestingPage* browser, GtkWidget* window);
  ~DropTarget();
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

  // Whether a navigation to `url` is one a drop handed to the page asks for (refused); a new
  // document forgets them.
  bool AskedByDrop(const std::string& url) const { return handedUrls_.count(url) > 0; }
  void NewDocument() { handedUrls_.clear(); }

 private:
  enum class State { kNone, kReading, kAllowed, kCancelled };
  static gboolean OnAccept(GtkDropTargetAsync*, GdkDrop* drop, gpointer self);
  static GdkDragAction OnEnter(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer self);
  static GdkDragAction OnMotion(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer self);
  static void OnLeave(GtkDropTargetAsync*, GdkDrop* drop, gpointer self);
  static gboolean OnDrop(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer self);
  static void OnFilesRead(GObject* drop, GAsyncResult* result, gpointer self);
  static void OnTextRead(GObject* drop, GAsyncResult* result, gpointer self);
  GdkDragAction Motion(double x, double y);
  // What was read is in: the client decides.
  void Read(std::vector<std::string> files, std::vector<std::string> links, std::string text);
  // The user let go: the client's, the page's or nobody's. False gives it to the engine.
  bool Dropped();
  void Forget();

  RequestingPage* browser_;
  GtkEventController* controller_ = nullptr;  // owned by the window
  GdkDrop* drop_ = nullptr;                   // the drag over the window, referenced
  GCancellable* reading_ = nullptr;
  CefRefPtr<DragData> data_;
  State state_ = State::kNone;
  bool dropPending_ = false;  // let go before what it carries had been read
  std::set<std::string> handedUrls_;
};

// The client's drag (DragTargetDragEnter and the rest), one at a time, from a small window of the
// framework's: a real drag source on the display server.
void StartClientDrag(RequestingPage* browser, CefRefPtr<CefDragData> data, int x, int y,
                     cef_drag_operations_mask_t allowed);
void MoveClientDrag(RequestingPage* browser, int x, int y);
void DropClientDrag(RequestingPage* browser, int x, int y);
void LeaveClientDrag(RequestingPage* browser);
// Another input is sent to `browser`: a client's drag in flight is let go first.
void LetGoClientDrag(RequestingPage* browser);
// The window's end has seen a drag at (`x`, `y`); `decided`: the client has said what becomes of it.
void ClientDragSeen(RequestingPage* browser, double x, double y, bool decided);
// The client has said what becomes of the drag over `browser`'s window.
void ClientDragDecided(RequestingPage* browser);

}  // namespace cefrt
