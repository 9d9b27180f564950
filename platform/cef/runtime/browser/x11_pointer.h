#pragma once
// Pointer input through the X server (its XTest extension), as a user's hand gives it: the window
// system routes it to the window under the pointer, and the page sees trusted events.

typedef struct _GtkWidget GtkWidget;

namespace cefrt {

enum class PointerAction { kMove, kPress, kRelease };

// Moves the pointer to (`x`, `y`) in `widget`'s coordinates, then presses or releases `button`
// (1 left, 2 middle, 3 right) there. The widget's window is raised first. False when the display
// is not an X display or has no XTest.
bool SendPointer(GtkWidget* widget, int x, int y, PointerAction action, int button);

}  // namespace cefrt
