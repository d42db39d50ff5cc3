// Where a window of fixed content size goes on the desktop: the room the
// monitor it opens on leaves for it, and what the window manager's frame
// adds around it. All sizes are GTK's logical pixels (a GDK_SCALE of 2 halves
// the monitor's size, not the window's).
#pragma once

#include <optional>

#include "geometry.h"
#include "platform.h"

namespace solitaire::gtk {

// A size as GTK gives it, in whole logical pixels.
inline LogicalSize logicalSize(int width, int height) {
    return LogicalSize{static_cast<double>(width), static_cast<double>(height)};
}

// The monitor a window not yet shown will open on: the one under the
// pointer, where window managers place new windows, else the primary one.
GdkMonitor* openingMonitor(GdkDisplay* display);

// The room the desktop leaves for windows on `monitor`: its work area (less
// panels and docks), where the display server says; on Wayland, where
// clients are told no work area, the monitor less kWaylandPanels.
LogicalSize roomOn(GdkMonitor* monitor);

// What the decorations add to a window's content before the window manager
// has framed it: on X11 a title bar, which the frame's measured extents
// replace once the window is mapped; on Wayland GTK draws its own title bar,
// inside the window's size but outside its content.
LogicalSize expectedFrame(GdkDisplay* display);

// The frame the window manager put around the mapped `window`, or nothing
// where it is not known (not mapped yet, or Wayland).
std::optional<LogicalSize> measuredFrame(GtkWindow* window);

// The desktop's text scale (GNOME's and Plasma's text scaling, Xft.dpi,
// GDK_DPI_SCALE: the screen's font resolution over 96), taken over from
// WebKit. WebKitGTK zooms pages by the font resolution, but not evenly: the
// rem units of media queries grow by it twice, so a page of fixed CSS size
// would switch to another layout. With the resolution set back to 96 the
// shell applies the scale itself, as a plain zoom of the whole page, in a
// window that much larger. Returns the scale and leaves the resolution at 96;
// call it again when the resolution changes (the desktop's setting did).
double takeOverTextScale(GdkScreen* screen);

// The font resolution at which text is drawn at its nominal size, and which
// takeOverTextScale leaves the screen at.
inline constexpr double kPlainResolution = 96.0;

// Moves a framed window that fits its monitor's work area but runs past it
// (placed before it was made smaller) back inside. Not on Wayland, where
// the compositor alone places windows.
void keepInside(GtkWindow* window, GdkMonitor* monitor);

}  // namespace solitaire::gtk
