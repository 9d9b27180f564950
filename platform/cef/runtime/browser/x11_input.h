#pragma once
// Pointer and keyboard input through the X server (its XTest extension), as a user's hand gives
// it: the window system routes it to the window under the pointer or with the focus, and the page
// sees trusted events.

#include <cstdint>

typedef struct _GtkWidget GtkWidget;

namespace cefrt {

enum class PointerAction { kMove, kPress, kRelease };

// Moves the pointer to (`x`, `y`) in `widget`'s coordinates, then presses or releases `button`
// (1 left, 2 middle, 3 right) there. The keys of `modifiers` (EVENTFLAG_SHIFT_DOWN, _CONTROL_DOWN,
// _ALT_DOWN) go down before a press and up after a release. The widget's window is raised first.
// False when the display is not an X display or has no XTest.
bool SendPointer(GtkWidget* widget, int x, int y, PointerAction action, int button, uint32_t modifiers);

// Presses or releases the key of Windows virtual-key code `windowsKeyCode` in `widget`'s window,
// which is raised and given the focus; the keys of `modifiers` go down before a press and up after
// a release. False without an X display with XTest, or for a key code that names no key here.
bool SendKey(GtkWidget* widget, int windowsKeyCode, bool press, uint32_t modifiers);

// The Windows virtual-key code of a key the display names by `keysym` (a GDK key value), of those
// SendKey knows; 0 for another.
int WindowsKeyCodeOf(unsigned long keysym);

}  // namespace cefrt
