/*
 * Synthesizes pointer and key input for a GTK widget by queueing XTest events on the X connection
 * that GDK already holds. Both senders first resolve the widget to its raised X window and give up
 * before faking any event if that fails. Modifier keys then go around the button or key event, and
 * a flush hands the queue to the server. One key table serves both directions: sending looks a
 * code up in it, and the reverse lookup searches it.
 */
#include "platform/cef/runtime/browser/x11_input.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <utility>

#include "platform/cef/cef_browser.h"

namespace cefrt {
namespace {

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
  GtkNative* native = nullptr;
};

// The X window that shows `widget`, raised; false when there is none or no XTest.
bool RaisedWindow(GtkWidget* widget, X11Window& out) {
  GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
  GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
  GdkDisplay* display = surface ? gdk_surface_get_display(surface) : nullptr;
  // GDK may be running on another backend such as Wayland, so this check has to come before the
  // gdk_x11 calls below, which accept X11 objects only.
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x11 = gdk_x11_display_get_xdisplay(display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x11, &event, &error, &major, &minor)) return false;
  out = {x11, gdk_x11_surface_get_xid(surface), native};
  XRaiseWindow(x11, out.window);
  return true;
}

// The modifier keys of `modifiers` down or up, in an order that undoes itself.
void SendModifiers(Display* x11, uint32_t modifiers, bool press) {
  // Releasing walks the table backwards: Control and Shift go down as Control, Shift and come up
  // as Shift, Control.
  const std::pair<uint32_t, KeySym> keys[] = {
      {EVENTFLAG_CONTROL_DOWN, XK_Control_L}, {EVENTFLAG_SHIFT_DOWN, XK_Shift_L}, {EVENTFLAG_ALT_DOWN, XK_Alt_L}};
  for (int i = 0; i < 3; ++i) {
    const auto& [flag, keysym] = keys[press ? i : 2 - i];
    if ((modifiers & flag) == 0) continue;
    // A keysym that the current keyboard mapping lacks yields keycode 0 and is skipped, without
    // failing the send.
    if (KeyCode code = XKeysymToKeycode(x11, keysym)) XTestFakeKeyEvent(x11, code, press, CurrentTime);
  }
}

// Letters give the lower-case keysym, since a keycode names the physical key and Shift travels
// separately as a modifier. The ranges work by offset: 0x74 is 4 past 0x70 and gives XK_F5.
KeySym KeysymOf(int code) {
  if (code >= '0' && code <= '9') return XK_0 + static_cast<KeySym>(code - '0');
  if (code >= 'A' && code <= 'Z') return XK_a + static_cast<KeySym>(code - 'A');
  if (code >= 0x70 && code <= 0x7B) return XK_F1 + static_cast<KeySym>(code - 0x70);
  switch (code) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Page_Up;
    case 0x22: return XK_Page_Down;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2E: return XK_Delete;
    case 0x5D: return XK_Menu;
    case 0xBE: return XK_period;
    default: return NoSymbol;
  }
}

}  // namespace

int WindowsKeyCodeOf(unsigned long keysym) {
  if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;  // with Shift held
  // Searches the table instead of keeping a second one, so both directions agree: XK_C is first
  // lowered to XK_c, which code 0x43 produces. NoSymbol must not match, or it would return the
  // first unmapped code.
  for (int code = 0; code < 0x100; ++code)
    if (KeysymOf(code) == keysym && keysym != NoSymbol) return code;
  return 0;
}

bool SendPointer(GtkWidget* widget, int x, int y, PointerAction action, int button, uint32_t modifiers) {
  X11Window w;
  if (!RaisedWindow(widget, w)) return false;
  // The widget's point in its window, then the window's place on the screen.
  graphene_point_t in{static_cast<float>(x), static_cast<float>(y)}, out{};
  if (!gtk_widget_compute_point(widget, GTK_WIDGET(w.native), &in, &out)) return false;
  double dx = 0, dy = 0;
  // The surface can start outside the GtkNative's own origin, for instance where a window draws
  // its shadow. With out.x at 60 and dx at 14, the point lies at 74 in the X window.
  gtk_native_get_surface_transform(w.native, &dx, &dy);
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(w.display, w.window, DefaultRootWindow(w.display), static_cast<int>(out.x + dx),
                        static_cast<int>(out.y + dy), &rootX, &rootY, &child);
  // Screen -1 means the one the pointer is already on. The motion precedes any button event,
  // because a button event carries no position of its own.
  XTestFakeMotionEvent(w.display, -1, rootX, rootY, CurrentTime);
  if (action == PointerAction::kPress) SendModifiers(w.display, modifiers, true);
  if (action != PointerAction::kMove)
    XTestFakeButtonEvent(w.display, static_cast<unsigned>(button), action == PointerAction::kPress, CurrentTime);
  // Modifiers come up only after the button, so the release event still reports them as held; a
  // plain move touches neither.
  if (action == PointerAction::kRelease) SendModifiers(w.display, modifiers, false);
  XFlush(w.display);
  return true;
}

bool SendKey(GtkWidget* widget, int windowsKeyCode, bool press, uint32_t modifiers) {
  const KeySym keysym = KeysymOf(windowsKeyCode);
  X11Window w;
  // The key is checked first, so an unknown code neither raises the window nor moves the focus.
  if (keysym == NoSymbol || !RaisedWindow(widget, w)) return false;
  const KeyCode code = XKeysymToKeycode(w.display, keysym);
  if (code == 0) return false;
  // Keys go to the focused window; without a window manager nobody else gives it the focus.
  XSetInputFocus(w.display, w.window, RevertToParent, CurrentTime);
  if (press) SendModifiers(w.display, modifiers, true);
  XTestFakeKeyEvent(w.display, code, press, CurrentTime);
  if (!press) SendModifiers(w.display, modifiers, false);
  XFlush(w.display);
  return true;
}

}  // namespace cefrt
