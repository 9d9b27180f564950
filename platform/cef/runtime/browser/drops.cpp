#include "platform/cef/runtime/browser/drops.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cmath>
#include <utility>

#include "platform/cef/runtime/browser/requesting_page.h"
#include "platform/cef/runtime/browser/x11_input.h"

namespace cefrt {

bool DragData::GetFileNames(std::vector<CefString>& names) {
  names.assign(files_.begin(), files_.end());
  return !files_.empty();
}

void DragData::SetLinkURL(const CefString& url) {
  if (!readOnly_) link_ = url.ToString();
}

void DragData::SetFragmentText(const CefString& text) {
  if (!readOnly_) text_ = text.ToString();
}

void DragData::AddFile(const CefString& path, const CefString&) {
  const std::string p = path.ToString();
  if (!readOnly_ && !p.empty() && p.front() == '/') files_.push_back(p);
}

void DragData::Fill(std::vector<std::string> files, std::string link, std::string text) {
  files_ = std::move(files);
  link_ = std::move(link);
  text_ = std::move(text);
}

namespace {

cef_drag_operations_mask_t MaskOf(GdkDragAction actions) {
  unsigned mask = DRAG_OPERATION_NONE;
  if (actions & GDK_ACTION_COPY) mask |= DRAG_OPERATION_COPY;
  if (actions & GDK_ACTION_MOVE) mask |= DRAG_OPERATION_MOVE;
  if (actions & GDK_ACTION_LINK) mask |= DRAG_OPERATION_LINK;
  return static_cast<cef_drag_operations_mask_t>(mask);
}

GdkDragAction ActionsOf(cef_drag_operations_mask_t mask) {
  unsigned actions = 0;
  if (mask & (DRAG_OPERATION_COPY | DRAG_OPERATION_GENERIC)) actions |= GDK_ACTION_COPY;
  if (mask & DRAG_OPERATION_MOVE) actions |= GDK_ACTION_MOVE;
  if (mask & DRAG_OPERATION_LINK) actions |= GDK_ACTION_LINK;
  return actions ? static_cast<GdkDragAction>(actions) : GDK_ACTION_COPY;
}

// One action of those the drop allows, a copy first: what the application does with a file.
// The drop's end, once the event that brought it is through and the engine has let it go (its answers
// to the drag's last moves still look at the drop until then).
void FinishLater(GdkDrop* drop, GdkDragAction action) {
  struct Finish {
    GdkDrop* drop;
    GdkDragAction action;
  };
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer p) -> gboolean {
        auto* f = static_cast<Finish*>(p);
        gdk_drop_finish(f->drop, f->action);
        return G_SOURCE_REMOVE;
      },
      new Finish{GDK_DROP(g_object_ref(drop)), action},
      +[](gpointer p) {
        auto* f = static_cast<Finish*>(p);
        g_object_unref(f->drop);
        delete f;
      });
}

// A drop the window took is over for the view too. The view's own drop target never sees the drop,
// and without its leave the page would go on thinking the drag is over it (and the engine would go
// on answering for it).
void LeaveView(GtkWidget* window, GdkDrop* drop) {
  GtkWidget* view = gtk_window_get_child(GTK_WINDOW(window));
  GListModel* controllers = view ? gtk_widget_observe_controllers(view) : nullptr;
  for (guint i = 0; controllers && i < g_list_model_get_n_items(controllers); ++i) {
    GObject* controller = G_OBJECT(g_list_model_get_item(controllers, i));
    if (GTK_IS_DROP_TARGET_ASYNC(controller)) g_signal_emit_by_name(controller, "drag-leave", drop);
    g_object_unref(controller);
  }
  if (controllers) g_object_unref(controllers);
}

GdkDragAction OneActionOf(GdkDragAction actions) {
  for (GdkDragAction a : {GDK_ACTION_COPY, GDK_ACTION_MOVE, GDK_ACTION_LINK})
    if (actions & a) return a;
  return static_cast<GdkDragAction>(0);
}

}  // namespace

DropTarget::DropTarget(RequestingPage* browser, GtkWidget* window) : browser_(browser) {
  GtkDropTargetAsync* target = gtk_drop_target_async_new(
      nullptr, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  controller_ = GTK_EVENT_CONTROLLER(target);
  // Before the view: its own drop target sees only what this one leaves it.
  gtk_event_controller_set_propagation_phase(controller_, GTK_PHASE_CAPTURE);
  g_signal_connect(target, "accept", G_CALLBACK(OnAccept), this);
  g_signal_connect(target, "drag-enter", G_CALLBACK(OnEnter), this);
  g_signal_connect(target, "drag-motion", G_CALLBACK(OnMotion), this);
  g_signal_connect(target, "drag-leave", G_CALLBACK(OnLeave), this);
  g_signal_connect(target, "drop", G_CALLBACK(OnDrop), this);
  g_object_ref(controller_);
  gtk_widget_add_controller(window, controller_);
}

DropTarget::~DropTarget() {
  g_signal_handlers_disconnect_by_data(controller_, this);
  g_object_unref(controller_);
  if (drop_ && dropPending_) FinishLater(drop_, static_cast<GdkDragAction>(0));
  Forget();
}

void DropTarget::Forget() {
  if (reading_) {
    g_cancellable_cancel(reading_);
    g_clear_object(&reading_);
  }
  g_clear_object(&drop_);
  data_ = nullptr;
  state_ = State::kNone;
  dropPending_ = false;
}

gboolean DropTarget::OnAccept(GtkDropTargetAsync* target, GdkDrop* drop, gpointer) {
  // A drag out of the page and back into it (a link, a selection) is the engine's own.
  GtkWidget* window = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(target));
  GdkDrag* drag = gdk_drop_get_drag(drop);
  GtkNative* native = window ? gtk_widget_get_native(window) : nullptr;
  return !(drag && native && gdk_drag_get_surface(drag) == gtk_native_get_surface(native));
}

GdkDragAction DropTarget::OnEnter(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  if (self->drop_ == drop) return self->Motion(x, y);
  if (self->drop_ && self->dropPending_) FinishLater(self->drop_, static_cast<GdkDragAction>(0));
  self->Forget();
  self->drop_ = GDK_DROP(g_object_ref(drop));
  self->state_ = State::kReading;
  self->data_ = new DragData(true);
  self->reading_ = g_cancellable_new();
  // Files come as a file list (text/uri-list on the display server), a link or text as a string.
  GdkContentFormats* formats =
      gdk_content_formats_union_deserialize_gtypes(gdk_content_formats_ref(gdk_drop_get_formats(drop)));
  if (gdk_content_formats_contain_gtype(formats, GDK_TYPE_FILE_LIST))
    gdk_drop_read_value_async(drop, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, self->reading_, OnFilesRead, self);
  else if (gdk_content_formats_contain_gtype(formats, G_TYPE_STRING))
    gdk_drop_read_value_async(drop, G_TYPE_STRING, G_PRIORITY_DEFAULT, self->reading_, OnTextRead, self);
  else
    self->Read({}, {}, {});
  gdk_content_formats_unref(formats);
  return self->Motion(x, y);
}

GdkDragAction DropTarget::OnMotion(GtkDropTargetAsync*, GdkDrop*, double x, double y, gpointer data) {
  return static_cast<DropTarget*>(data)->Motion(x, y);
}

GdkDragAction DropTarget::Motion(double x, double y) {
  const bool decided = state_ == State::kAllowed || state_ == State::kCancelled;
  GdkDragAction action = static_cast<GdkDragAction>(0);
  // Files are the application's: it says what becomes of them. The page says so for a link or
  // text, as web pages do (its text field takes text, say).
  if (state_ == State::kAllowed && data_ && data_->IsFile()) action = OneActionOf(gdk_drop_get_actions(drop_));
  ClientDragSeen(browser_, x, y, decided);
  return action;
}

void DropTarget::OnLeave(GtkDropTargetAsync*, GdkDrop* drop, gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  // A drop under way is kept until what it carries is read.
  if (self->drop_ == drop && !self->dropPending_) self->Forget();
}

gboolean DropTarget::OnDrop(GtkDropTargetAsync*, GdkDrop* drop, double, double, gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  if (self->drop_ != drop) return FALSE;
  if (self->state_ == State::kReading) {
    self->dropPending_ = true;
    return TRUE;
  }
  return self->Dropped();
}

void DropTarget::OnFilesRead(GObject* drop, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  const GValue* value = gdk_drop_read_value_finish(GDK_DROP(drop), result, &error);
  // A cancelled read is one of a drag forgotten, perhaps with its target gone.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  std::vector<std::string> files, links;
  if (value && G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
    GSList* all = list ? gdk_file_list_get_files(list) : nullptr;
    for (GSList* f = all; f; f = f->next) {
      // A file of this machine is a path; another (on a server) is a link.
      if (char* path = g_file_get_path(G_FILE(f->data))) {
        files.emplace_back(path);
        g_free(path);
      } else if (char* uri = g_file_get_uri(G_FILE(f->data))) {
        links.emplace_back(uri);
        g_free(uri);
      }
    }
    g_slist_free(all);
  }
  if (error) g_error_free(error);
  static_cast<DropTarget*>(data)->Read(std::move(files), std::move(links), {});
}

void DropTarget::OnTextRead(GObject* drop, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  const GValue* value = gdk_drop_read_value_finish(GDK_DROP(drop), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  std::string text;
  if (value && G_VALUE_HOLDS_STRING(value) && g_value_get_string(value)) text = g_value_get_string(value);
  if (error) g_error_free(error);
  std::vector<std::string> links;
  // A text that is one web address is a link too.
  const std::string trimmed = text.substr(0, text.find_first_of("\r\n"));
  if ((trimmed.rfind("http://", 0) == 0 || trimmed.rfind("https://", 0) == 0) && trimmed.find(' ') == std::string::npos)
    links.push_back(trimmed);
  static_cast<DropTarget*>(data)->Read({}, std::move(links), std::move(text));
}

void DropTarget::Read(std::vector<std::string> files, std::vector<std::string> links, std::string text) {
  g_clear_object(&reading_);
  if (!drop_ || !data_) return;
  data_->Fill(std::move(files), links.empty() ? std::string() : links.front(), std::move(text));
  CefRefPtr<CefClient> client = browser_->GetClient();
  CefRefPtr<CefDragHandler> handler = client ? client->GetDragHandler() : nullptr;
  CefRefPtr<RequestingPage> keep(browser_);
  // Without a handler files have nobody to take them; a link or text may be the page's.
  const bool cancel =
      handler ? handler->OnDragEnter(browser_->AsBrowser(), data_.get(), MaskOf(gdk_drop_get_actions(drop_)))
              : data_->IsFile();
  if (!drop_) return;  // the client closed the browser meanwhile
  state_ = cancel ? State::kCancelled : State::kAllowed;
  if (dropPending_) {
    Dropped();
    return;
  }
  ClientDragDecided(browser_);
}

bool DropTarget::Dropped() {
  CefRefPtr<RequestingPage> keep(browser_);
  const bool pending = dropPending_;
  GdkDrop* drop = GDK_DROP(g_object_ref(drop_));
  CefRefPtr<DragData> data = data_;
  const GdkDragAction action = OneActionOf(gdk_drop_get_actions(drop));
  bool taken = false;
  if (state_ == State::kAllowed) {
    CefRefPtr<CefClient> client = browser_->GetClient();
    CefRefPtr<CefDragHandler> handler = client ? client->GetDragHandler() : nullptr;
    taken = handler && handler->OnDrop(browser_->AsBrowser(), data.get(), MaskOf(gdk_drop_get_actions(drop)));
    // A link or text the client leaves is the page's (while the drop is still the engine's to
    // take); it never opens as the page.
    if (!taken && !data->IsFile() && !pending) {
      if (data->IsLink()) handedUrls_.insert(data->GetLinkURL());
      if (data->IsFragment()) handedUrls_.insert(data->GetFragmentText());
      Forget();
      g_object_unref(drop);
      return false;
    }
  }
  LeaveView(gtk_event_controller_get_widget(controller_), drop);
  FinishLater(drop, taken ? action : static_cast<GdkDragAction>(0));
  g_object_unref(drop);
  if (drop_ == drop) Forget();
  return true;
}

// ---- The client's drags ----

namespace {

struct ClientDrag {
  CefRefPtr<RequestingPage> browser;
  GtkWidget* window = nullptr;  // the source's
  GtkWidget* handle = nullptr;  // what the pointer takes in it
  GtkDragSource* source = nullptr;
  enum Phase { kShowing, kPressed, kDragging, kLetGo } phase = kShowing;
  int x = 0, y = 0;  // where it goes, in the view
  bool dropAsked = false;
  bool nudged = false;
};

ClientDrag* current = nullptr;
constexpr int kHandleSize = 48;

GtkWidget* ViewOf(const ClientDrag& d) {
  GtkWidget* window = d.browser->Window();
  return window ? gtk_window_get_child(GTK_WINDOW(window)) : nullptr;
}

void MoveTo(ClientDrag& d, int x, int y) {
  if (GtkWidget* view = ViewOf(d)) SendPointer(view, x, y, PointerAction::kMove, 0, 0);
}

void LetGo(ClientDrag& d) {
  if (d.phase == ClientDrag::kLetGo) return;
  const bool pressed = d.phase != ClientDrag::kShowing;
  d.phase = ClientDrag::kLetGo;
  if (!pressed) return;
  if (GtkWidget* view = ViewOf(d))
    SendPointer(view, d.x, d.y, PointerAction::kRelease, 1, 0);
  else
    SendPointer(d.handle, kHandleSize / 2, kHandleSize / 2, PointerAction::kRelease, 1, 0);
}

// The source window goes once its drag has ended (or never began).
void EndClientDrag() {
  ClientDrag* d = std::exchange(current, nullptr);
  if (!d) return;
  LetGo(*d);
  g_signal_handlers_disconnect_by_data(d->handle, d);
  g_signal_handlers_disconnect_by_data(d->source, d);
  gtk_window_destroy(GTK_WINDOW(d->window));
  delete d;
}

void OnDragBegin(GtkDragSource*, GdkDrag*, gpointer data) {
  auto* d = static_cast<ClientDrag*>(data);
  if (d != current || d->phase != ClientDrag::kPressed) return;
  d->phase = ClientDrag::kDragging;
  MoveTo(*d, d->x, d->y);
}

void OnDragEnd(GtkDragSource*, GdkDrag*, gboolean, gpointer data) {
  if (data != current) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer d) -> gboolean {
        if (d == current) EndClientDrag();
        return G_SOURCE_REMOVE;
      },
      data, nullptr);
}

// The hand takes the handle and moves it beyond the drag threshold.
gboolean TakeHandle(gpointer data) {
  auto* d = static_cast<ClientDrag*>(data);
  if (d != current || d->phase != ClientDrag::kShowing) return G_SOURCE_REMOVE;
  const int c = kHandleSize / 2;
  if (!SendPointer(d->handle, c, c, PointerAction::kMove, 0, 0)) {
    EndClientDrag();
    return G_SOURCE_REMOVE;
  }
  SendPointer(d->handle, c, c, PointerAction::kPress, 1, 0);
  d->phase = ClientDrag::kPressed;
  SendPointer(d->handle, kHandleSize - 4, kHandleSize - 4, PointerAction::kMove, 0, 0);
  return G_SOURCE_REMOVE;
}

// Once the source window has been drawn the display server shows it, and the hand finds it there
// (when it is only mapped, a press can still go to the window below).
void OnSourcePainted(GdkFrameClock* clock, gpointer data) {
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(OnSourcePainted), data);
  if (data == current) g_idle_add(TakeHandle, data);
}

void OnSourceMapped(GdkSurface* surface, GParamSpec*, gpointer data) {
  g_signal_handlers_disconnect_by_func(surface, reinterpret_cast<gpointer>(OnSourceMapped), data);
  if (gdk_surface_get_mapped(surface) && data == current)
    g_signal_connect(gdk_surface_get_frame_clock(surface), "after-paint", G_CALLBACK(OnSourcePainted), data);
}

void OnSourceRealized(GtkWidget* window, gpointer data) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  g_signal_connect(surface, "notify::mapped", G_CALLBACK(OnSourceMapped), data);
}

GdkContentProvider* ContentOf(CefRefPtr<CefDragData> data) {
  std::vector<GdkContentProvider*> parts;
  std::vector<CefString> names;
  if (data->GetFileNames(names)) {
    GSList* files = nullptr;
    for (const CefString& name : names) files = g_slist_prepend(files, g_file_new_for_path(name.ToString().c_str()));
    files = g_slist_reverse(files);
    GdkFileList* list = gdk_file_list_new_from_list(files);
    g_slist_free_full(files, g_object_unref);
    parts.push_back(gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list));
    g_boxed_free(GDK_TYPE_FILE_LIST, list);
  }
  std::string text = data->IsFragment() ? data->GetFragmentText().ToString() : data->GetLinkURL().ToString();
  if (data->IsLink()) {
    const std::string uris = data->GetLinkURL().ToString() + "\r\n";
    GBytes* bytes = g_bytes_new(uris.data(), uris.size());
    parts.push_back(gdk_content_provider_new_for_bytes("text/uri-list", bytes));
    g_bytes_unref(bytes);
  }
  if (!text.empty()) parts.push_back(gdk_content_provider_new_typed(G_TYPE_STRING, text.c_str()));
  return gdk_content_provider_new_union(parts.data(), parts.size());
}

}  // namespace

void StartClientDrag(RequestingPage* browser, CefRefPtr<CefDragData> data, int x, int y,
                     cef_drag_operations_mask_t allowed) {
  EndClientDrag();
  if (!browser->Window() || !data) return;
  auto* d = new ClientDrag;
  d->browser = browser;
  d->x = x;
  d->y = y;
  current = d;
  d->window = gtk_window_new();
  gtk_window_set_decorated(GTK_WINDOW(d->window), FALSE);
  gtk_window_set_title(GTK_WINDOW(d->window), "drag");
  d->handle = gtk_label_new("+");
  gtk_widget_set_size_request(d->handle, kHandleSize, kHandleSize);
  gtk_window_set_child(GTK_WINDOW(d->window), d->handle);
  GtkDragSource* source = gtk_drag_source_new();
  d->source = source;
  gtk_drag_source_set_actions(source, ActionsOf(allowed));
  GdkContentProvider* content = ContentOf(data);
  gtk_drag_source_set_content(source, content);
  g_object_unref(content);
  g_signal_connect(source, "drag-begin", G_CALLBACK(OnDragBegin), d);
  g_signal_connect(source, "drag-end", G_CALLBACK(OnDragEnd), d);
  gtk_widget_add_controller(d->handle, GTK_EVENT_CONTROLLER(source));
  g_signal_connect(d->window, "realize", G_CALLBACK(OnSourceRealized), d);
  gtk_window_present(GTK_WINDOW(d->window));
}

void MoveClientDrag(RequestingPage* browser, int x, int y) {
  if (!current || current->browser.get() != browser) return;
  current->x = x;
  current->y = y;
  if (current->phase == ClientDrag::kDragging) MoveTo(*current, x, y);
}

void DropClientDrag(RequestingPage* browser, int x, int y) {
  if (!current || current->browser.get() != browser) return;
  current->dropAsked = true;
  MoveClientDrag(browser, x, y);
}

void LeaveClientDrag(RequestingPage* browser) {
  if (!current || current->browser.get() != browser) return;
  // Back to where it came from, and let go there: no drop on the view.
  if (current->phase == ClientDrag::kDragging) {
    const int c = kHandleSize / 2;
    SendPointer(current->handle, c, c, PointerAction::kMove, 0, 0);
    SendPointer(current->handle, c, c, PointerAction::kRelease, 1, 0);
    current->phase = ClientDrag::kLetGo;
  }
  EndClientDrag();
}

void LetGoClientDrag(RequestingPage* browser) {
  if (current && current->browser.get() == browser) LetGo(*current);
}

void ClientDragSeen(RequestingPage* browser, double x, double y, bool decided) {
  ClientDrag* d = current;
  if (!d || d->browser.get() != browser || d->phase != ClientDrag::kDragging || !d->dropAsked || !decided) return;
  // There, and the view has said what it makes of it: the hand lets go.
  if (std::abs(x - d->x) > 2 || std::abs(y - d->y) > 2) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer p) -> gboolean {
        if (p == current) LetGo(*current);
        return G_SOURCE_REMOVE;
      },
      d, nullptr);
}

void ClientDragDecided(RequestingPage* browser) {
  ClientDrag* d = current;
  if (!d || d->browser.get() != browser || d->phase != ClientDrag::kDragging) return;
  // The view answers a drag as it moves: a pixel's move lets it say what the client decided.
  d->nudged = !d->nudged;
  MoveTo(*d, d->x + (d->nudged ? 1 : 0), d->y);
}

}  // namespace cefrt
