/*
 * Turns a point in a widget into a screen position, then has the X server play a motion there and,
 * for a press or release, a button event. All the checks that return false come before the window
 * is raised, so a false result means no input was sent.
 */
#include "platform/cef/runtime/browser/x11_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

namespace cefrt {

bool SendPointer(GtkWidget* widget, int x, int y, PointerAction action, int button) {
  GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
  GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
  // A null widget, native or surface carries through to here, so the one test below covers them
  // all.
  GdkDisplay* display = surface ? gdk_surface_get_display(surface) : nullptr;
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x11 = gdk_x11_display_get_xdisplay(display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x11, &event, &error, &major, &minor)) return false;
  // The widget's point in its window, then the window's place on the screen.
  graphene_point_t in{static_cast<float>(x), static_cast<float>(y)}, out{};
  if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &in, &out)) return false;
  double dx = 0, dy = 0;
  // The widget tree may start some way inside its surface, past a shadow for instance, so this
  // offset is added before translating to root coordinates.
  gtk_native_get_surface_transform(native, &dx, &dy);
  const Window window = gdk_x11_surface_get_xid(surface);
  int rootX = 0, rootY = 0;
  Window child = 0;
  XRaiseWindow(x11, window);
  XTranslateCoordinates(x11, window, DefaultRootWindow(x11), static_cast<int>(out.x + dx), static_cast<int>(out.y + dy),
                        &rootX, &rootY, &child);
  // The motion goes first so that the button event lands at the new position; -1 means the screen
  // the pointer is on.
  XTestFakeMotionEvent(x11, -1, rootX, rootY, CurrentTime);
  if (action != PointerAction::kMove)
    XTestFakeButtonEvent(x11, static_cast<unsigned>(button), action == PointerAction::kPress, CurrentTime);
  // Xlib buffers requests; without the flush the events could wait here until some later call.
  XFlush(x11);
  return true;
}

}  // namespace cefrt
