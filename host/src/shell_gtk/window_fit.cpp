#include "window_fit.h"

#include <algorithm>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace solitaire::gtk {
namespace {

// The title bar of a window framed by the window manager on X11, before its
// real extents are known: metacity's on Debian 12 is 37 pixels with no side
// or bottom border (_NET_FRAME_EXTENTS 0, 0, 37, 0).
constexpr LogicalSize kX11TitleBar{0, 37};

// On Wayland the title bar is GTK's own: 37 pixels for GTK 3's default one
// (measured under Weston; its shadow lies outside the window's geometry).
constexpr LogicalSize kWaylandTitleBar{0, 37};

// Wayland tells clients nothing of panels, so room is kept for the usual
// ones: GNOME's top bar is 32 pixels and Plasma's default panel 44.
constexpr int kWaylandPanels = 44;

bool isWayland(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
    return GDK_IS_WAYLAND_DISPLAY(display);
#else
    (void)display;
    return false;
#endif
}

}  // namespace

GdkMonitor* openingMonitor(GdkDisplay* display) {
    if (display == nullptr) return nullptr;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer != nullptr) {
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        if (GdkMonitor* under = gdk_display_get_monitor_at_point(display, x, y)) return under;
    }
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

LogicalSize roomOn(GdkMonitor* monitor) {
    if (monitor == nullptr) return {0, 0};
    GdkRectangle area{};
    if (isWayland(gdk_monitor_get_display(monitor))) {
        gdk_monitor_get_geometry(monitor, &area);
        return logicalSize(area.width, area.height - kWaylandPanels);
    }
    gdk_monitor_get_workarea(monitor, &area);
    return logicalSize(area.width, area.height);
}

LogicalSize expectedFrame(GdkDisplay* display) {
    return isWayland(display) ? kWaylandTitleBar : kX11TitleBar;
}

std::optional<LogicalSize> measuredFrame(GtkWindow* window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdkWindow == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window))) return std::nullopt;
    if (isWayland(gdk_window_get_display(gdkWindow))) return std::nullopt;
    GdkRectangle outer{};
    gdk_window_get_frame_extents(gdkWindow, &outer);
    const LogicalSize frame = logicalSize(outer.width - gdk_window_get_width(gdkWindow),
                                          outer.height - gdk_window_get_height(gdkWindow));
    // Not framed yet: until the window manager has reparented the window or
    // set its frame extents, GDK reports the window itself.
    if (frame.width <= 0 && frame.height <= 0) return std::nullopt;
    return frame;
}

double takeOverTextScale(GdkScreen* screen) {
    if (screen == nullptr) return 1.0;
    const double resolution = gdk_screen_get_resolution(screen);
    if (resolution > 0 && resolution != kPlainResolution) gdk_screen_set_resolution(screen, kPlainResolution);
    return resolution > 0 ? resolution / kPlainResolution : 1.0;
}

void keepInside(GtkWindow* window, GdkMonitor* monitor) {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdkWindow == nullptr || monitor == nullptr || !measuredFrame(window)) return;
    GdkRectangle outer{};
    gdk_window_get_frame_extents(gdkWindow, &outer);
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    // Still the size it had before it was made smaller: the next
    // configuration brings the new one.
    if (outer.width > area.width || outer.height > area.height) return;
    const int x = std::clamp(outer.x, area.x, area.x + area.width - outer.width);
    const int y = std::clamp(outer.y, area.y, area.y + area.height - outer.height);
    // The reference point of a move is the frame's top left corner.
    if (x != outer.x || y != outer.y) gtk_window_move(window, x, y);
}

}  // namespace solitaire::gtk
