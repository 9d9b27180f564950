// Another program's drag, as a file manager gives it: files dragged from a small window of its own
// to a point of the screen, through the display server (XDND), by a hand the X server's XTest
// extension plays.
//
//   drag_source --after FILE --to X,Y PATH...
//
// Once FILE exists (another program's word that it is ready), the hand takes the window, moves to
// (X, Y) on the screen and lets go there as soon as the window below has said what it makes of
// the drag. Prints "dropped" and ends with 0 when the target took the drop, "refused" and 1 when
// it did not; 2 for a usage error or no X display.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Drag {
  std::string after;
  int toX = 0, toY = 0;
  std::vector<std::string> files;
  GtkWidget* window = nullptr;
  GtkWidget* handle = nullptr;
  GFileMonitor* monitor = nullptr;
  bool painted = false, ready = false, taken = false, letGo = false;
  int result = 1;
  GMainLoop* loop = nullptr;
};

constexpr int kSize = 64;

Display* X11() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The point (`x`, `y`) of the window on the screen.
void RootPoint(Drag& d, int x, int y, int& rootX, int& rootY) {
  Window child = 0;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(d.window));
  XTranslateCoordinates(X11(), gdk_x11_surface_get_xid(surface), DefaultRootWindow(X11()), x, y, &rootX, &rootY,
                        &child);
}

void Move(int x, int y) {
  XTestFakeMotionEvent(X11(), -1, x, y, CurrentTime);
  XFlush(X11());
}

void Button(bool press) {
  XTestFakeButtonEvent(X11(), 1, press, CurrentTime);
  XFlush(X11());
}

// Drawn (so shown) and told to go: the hand takes the window and moves beyond the drag threshold.
void TakeWhenReady(Drag& d) {
  if (!d.painted || !d.ready || d.taken) return;
  d.taken = true;
  XRaiseWindow(X11(), gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(d.window))));
  int x = 0, y = 0;
  RootPoint(d, kSize / 2, kSize / 2, x, y);
  Move(x, y);
  Button(true);
  RootPoint(d, kSize - 6, kSize - 6, x, y);
  Move(x, y);
}

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

void OnFolderChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer data) {
  auto& d = *static_cast<Drag*>(data);
  if (d.ready || !Exists(d.after)) return;
  d.ready = true;
  TakeWhenReady(d);
}

void OnPainted(GdkFrameClock* clock, gpointer data) {
  auto& d = *static_cast<Drag*>(data);
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(OnPainted), data);
  d.painted = true;
  if (Exists(d.after)) d.ready = true;
  TakeWhenReady(d);
}

// The target's answer to the drag where it is: let go there.
void OnAction(GdkDrag* drag, GParamSpec*, gpointer data) {
  auto& d = *static_cast<Drag*>(data);
  if (d.letGo || gdk_drag_get_selected_action(drag) == 0) return;
  d.letGo = true;
  Button(false);
}

void OnDragBegin(GtkDragSource*, GdkDrag* drag, gpointer data) {
  auto& d = *static_cast<Drag*>(data);
  g_signal_connect(drag, "notify::selected-action", G_CALLBACK(OnAction), data);
  g_signal_connect(drag, "dnd-finished", G_CALLBACK(+[](GdkDrag*, gpointer p) { static_cast<Drag*>(p)->result = 0; }),
                   data);
  int x = 0, y = 0;
  RootPoint(d, kSize / 2, kSize / 2, x, y);
  // In steps, as a hand moves, to the point.
  for (int step = 1; step <= 4; ++step) Move(x + (d.toX - x) * step / 4, y + (d.toY - y) * step / 4);
}

void OnDragEnd(GtkDragSource*, GdkDrag*, gboolean, gpointer data) {
  auto& d = *static_cast<Drag*>(data);
  if (!d.letGo) Button(false);
  g_main_loop_quit(d.loop);
}

}  // namespace

int main(int argc, char** argv) {
  Drag d;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--after" && i + 1 < argc) {
      d.after = argv[++i];
    } else if (a == "--to" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &d.toX, &d.toY) != 2) return 2;
    } else {
      d.files.push_back(a);
    }
  }
  if (d.after.empty() || d.files.empty()) {
    std::fprintf(stderr, "usage: drag_source --after FILE --to X,Y PATH...\n");
    return 2;
  }
  gtk_init();
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return 2;
  d.loop = g_main_loop_new(nullptr, FALSE);
  d.window = gtk_window_new();
  gtk_window_set_decorated(GTK_WINDOW(d.window), FALSE);
  d.handle = gtk_label_new("files");
  gtk_widget_set_size_request(d.handle, kSize, kSize);
  gtk_window_set_child(GTK_WINDOW(d.window), d.handle);

  GSList* files = nullptr;
  for (const std::string& f : d.files) files = g_slist_append(files, g_file_new_for_path(f.c_str()));
  GdkFileList* list = gdk_file_list_new_from_list(files);
  GtkDragSource* source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  GdkContentProvider* content = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
  gtk_drag_source_set_content(source, content);
  g_signal_connect(source, "drag-begin", G_CALLBACK(OnDragBegin), &d);
  g_signal_connect(source, "drag-end", G_CALLBACK(OnDragEnd), &d);
  gtk_widget_add_controller(d.handle, GTK_EVENT_CONTROLLER(source));

  GFile* after = g_file_new_for_path(d.after.c_str());
  GFile* folder = g_file_get_parent(after);
  d.monitor = g_file_monitor_directory(folder, G_FILE_MONITOR_NONE, nullptr, nullptr);
  if (d.monitor) g_signal_connect(d.monitor, "changed", G_CALLBACK(OnFolderChanged), &d);

  g_signal_connect(d.window, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer data) {
                     GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(w));
                     g_signal_connect(gdk_surface_get_frame_clock(surface), "after-paint", G_CALLBACK(OnPainted), data);
                   }),
                   &d);
  gtk_window_present(GTK_WINDOW(d.window));
  g_main_loop_run(d.loop);
  std::printf("%s\n", d.result == 0 ? "dropped" : "refused");
  g_object_unref(content);
  g_boxed_free(GDK_TYPE_FILE_LIST, list);
  g_slist_free_full(files, g_object_unref);
  if (d.monitor) g_object_unref(d.monitor);
  g_object_unref(folder);
  g_object_unref(after);
  return d.result;
}
