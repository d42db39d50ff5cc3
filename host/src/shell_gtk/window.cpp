// The toplevel window: its settings, its size on the monitor it is on, and
// what the command bridge may learn about it.
#include <cmath>
#include <cstring>
#include <string>

#include "content_fit.h"
#include "gtk_shell.h"
#include "log.h"
#include "shell_window.h"
#include "supervision.h"
#include "window_fit.h"

namespace solitaire::gtk {

namespace {

std::int64_t scaled(double logical, int scale) {
    return static_cast<std::int64_t>(std::llround(logical * scale));
}

ScreenRect rectOf(const GdkRectangle& area) { return {area.x, area.y, area.width, area.height}; }

// What decides the size of `widget`'s window on `monitor`. The scale is the
// widget's, the one its `scale-factor` notification tells of.
FitSurroundings surroundingsOf(GtkWidget* widget, GdkMonitor* monitor, std::optional<LogicalSize> frame,
                               double textScale) {
    FitSurroundings now;
    now.scale = gtk_widget_get_scale_factor(widget);
    now.textScale = textScale;
    now.frame = frame;
    if (monitor == nullptr) return now;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    now.monitor = rectOf(area);
    gdk_monitor_get_workarea(monitor, &area);
    now.workArea = rectOf(area);
    return now;
}

MonitorInfo monitorInfo(GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return MonitorInfo{
        .name = model != nullptr ? model : "",
        .position = {scaled(area.x, scale), scaled(area.y, scale)},
        .size = {scaled(area.width, scale), scaled(area.height, scale)},
        .scaleFactor = static_cast<double>(scale),
    };
}

// Whether the desktop's GTK theme is a dark one.
WindowTheme systemTheme() {
    GtkSettings* settings = gtk_settings_get_default();
    gboolean preferDark = FALSE;
    gchar* themeName = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark,
                 "gtk-theme-name", &themeName, nullptr);
    const GCharPtr name(themeName);
    const bool darkName = name && (std::strstr(name.get(), "-dark") != nullptr ||
                                   std::strstr(name.get(), ":dark") != nullptr);
    return preferDark || darkName ? WindowTheme::Dark : WindowTheme::Light;
}

// Once a toplevel of this process exists on the X server: GDK has named
// this process as its owner, and the desktop knows the program by its
// watcher's. Emission hooks run after the signal's class handler, which
// made it.
gboolean claimForProgram(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(widget)) return TRUE;
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return TRUE;
    const long owner = programProcessId();
    gdk_property_change(window, gdk_atom_intern_static_string("_NET_WM_PID"),
                        gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(&owner), 1);
    return TRUE;
}

}  // namespace

void nameProgramAsOwner() {
    // Every toplevel, menus and message windows included. The window
    // manager reads the owner when it takes a window on, after it was
    // realized; its "force quit" then ends the watcher, and the game with it.
    // The hook is the widgets' signal's, so it sees every widget. A signal
    // exists once its class does; that class lives as long as the program.
    g_type_class_ref(GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, claimForProgram, nullptr, nullptr);
}

void GtkShell::setUpWindow(Window& win) {
    const WindowConfig& config = win.config;
    win.window = GTK_WINDOW(gtk_application_window_new(app_.get()));
    gtk_window_set_title(win.window, config.title.c_str());
    gtk_window_set_resizable(win.window, config.resizable);
    fitWindow(win);
    gtk_window_set_decorated(win.window, config.decorations);
    gtk_window_set_deletable(win.window, config.closable);
    gtk_window_set_keep_above(win.window, config.alwaysOnTop);
    gtk_window_set_keep_below(win.window, config.alwaysOnBottom);
    gtk_window_set_skip_taskbar_hint(win.window, config.skipTaskbar);
    gtk_window_set_focus_on_map(win.window, config.focusOnCreate);
    gtk_window_set_accept_focus(win.window, config.focusable);
    if (config.visibleOnAllWorkspaces) gtk_window_stick(win.window);
    if (config.center) gtk_window_set_position(win.window, GTK_WIN_POS_CENTER);
    if (config.position) {
        gtk_window_move(win.window, static_cast<int>(config.position->x),
                        static_cast<int>(config.position->y));
    }
    if (config.minSize || config.maxSize) {
        GdkGeometry geometry{};
        int mask = 0;
        if (config.minSize) {
            geometry.min_width = static_cast<int>(config.minSize->width);
            geometry.min_height = static_cast<int>(config.minSize->height);
            mask |= GDK_HINT_MIN_SIZE;
        }
        if (config.maxSize) {
            geometry.max_width = static_cast<int>(config.maxSize->width);
            geometry.max_height = static_cast<int>(config.maxSize->height);
            mask |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(win.window, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
    }
    if (config.theme) {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                     *config.theme == WindowTheme::Dark, nullptr);
    }

    const RgbaImage& icon = context_->windowIcon;
    if (!icon.rgba.empty()) {
        GBytesPtr pixels(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
        auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
            pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
            static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
        gtk_window_set_icon(win.window, pixbuf.get());
    }
}


// The window keeps its configured content size where the whole window fits
// the room its monitor leaves; elsewhere the content is made smaller in the
// same proportion and the page zoomed out by as much, so that it lays out
// exactly as at full size and the player sees the whole board. Where the
// desktop asks for larger text, the window and the page's zoom grow by as
// much (within the same room), so the page keeps its layout, only larger.
// Only a fixed size needs this: a resizable window is the window manager's.
// Where the window is stays the window manager's and the player's: it is
// fitted when it is framed and when its monitor, that monitor's work area or
// scale, or the text scale changes, and moved inside the work area only
// when the fit gave it another size (FitOccasions).
void GtkShell::fitWindow(Window& win) {
    if (win.config.resizable) {
        if (win.fitted.width == 0) {
            win.fitted = win.config.contentSize;
            gtk_window_set_default_size(win.window, static_cast<int>(win.fitted.width),
                                        static_cast<int>(win.fitted.height));
        }
        return;
    }
    GtkWidget* widget = GTK_WIDGET(win.window);
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    const bool mapped = gdkWindow != nullptr && gtk_widget_get_mapped(widget);
    GdkMonitor* monitor = mapped ? gdk_display_get_monitor_at_window(display, gdkWindow) : openingMonitor(display);
    const std::optional<LogicalSize> measured = measuredFrame(win.window);
    // Most configurations are moves (a drag sends one for every step): they
    // leave the size as it is and the window where it was put.
    if (win.fitOccasions.fitDue(surroundingsOf(widget, monitor, measured, textScale_))) {
        ContentFit<LogicalSize> fit =
            fitContent(win.config.contentSize, textScale_, measured.value_or(expectedFrame(display)), roomOn(monitor));
        // The fit's zoom is of the page as the text scale has already
        // enlarged it; WebKit is given the whole of it.
        fit.zoom *= textScale_;
        win.fitOccasions.fitted(fit.content, fit.fits);
        if (fit.content != win.fitted || fit.zoom != win.zoom) {
            win.fitted = fit.content;
            win.zoom = fit.zoom;
            const int width = static_cast<int>(fit.content.width);
            const int height = static_cast<int>(fit.content.height);
            // A window that cannot be resized takes its default size as its
            // fixed size, so both change.
            gtk_window_set_default_size(win.window, width, height);
            if (mapped) gtk_window_resize(win.window, width, height);
            if (win.view != nullptr) webkit_web_view_set_zoom_level(win.view, fit.zoom);
            logDebug([&] {
                return "window `" + win.config.label + "`: content " + std::to_string(width) + " x " +
                       std::to_string(height) + ", zoom " + std::to_string(fit.zoom) + " at text scale " +
                       std::to_string(textScale_);
            });
        }
    }
    if (mapped &&
        win.fitOccasions.placementDue(logicalSize(gdk_window_get_width(gdkWindow), gdk_window_get_height(gdkWindow)))) {
        keepInside(win.window, monitor);
    }
}

gboolean GtkShell::configureThunk(GtkWidget*, GdkEventConfigure*, gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    try {
        if (win->window != nullptr) win->shell->fitWindow(*win);
    } catch (...) {
        // The window keeps the size it has.
    }
    return FALSE;
}

void GtkShell::scaleThunk(GObject*, GParamSpec*, gpointer raw) {
    configureThunk(nullptr, nullptr, raw);
}

// GTK sets the screen's resolution anew when the desktop's text scale changes.
void GtkShell::textScaleThunk(GObject* screen, GParamSpec*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    const double resolution = gdk_screen_get_resolution(GDK_SCREEN(screen));
    // The shell's own reset to the plain resolution comes back here too.
    if (resolution <= 0 || resolution == kPlainResolution) return;
    shell->textScale_ = takeOverTextScale(GDK_SCREEN(screen));
    for (const auto& win : shell->windows_) configureThunk(nullptr, nullptr, win.get());
}

// A monitor added, removed or given another resolution may be the one a
// window is on, with no configuration of the window to say so.
void GtkShell::monitorsThunk(GdkScreen*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    for (const auto& win : shell->windows_) configureThunk(nullptr, nullptr, win.get());
}

void GtkShell::destroyThunk(GtkWidget*, gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    endHangWatch(*win);
    win->window = nullptr;
    win->view = nullptr;
}

GtkWindow* GtkShell::window(std::string_view label) const {
    const Window* win = windows_.find(label);
    return win != nullptr ? win->window : nullptr;
}

WebKitWebView* GtkShell::webView(std::string_view label) const {
    const Window* win = windows_.find(label);
    return win != nullptr ? win->view : nullptr;
}

std::vector<std::string> GtkShell::windowLabels() const { return windows_.labels(); }

std::optional<WindowState> GtkShell::windowState(std::string_view label) const {
    const Window* win = windows_.find(label);
    if (win == nullptr) return std::nullopt;
    GtkWidget* widget = GTK_WIDGET(win->window);
    const int scale = gtk_widget_get_scale_factor(widget);

    WindowState state;
    const char* title = gtk_window_get_title(win->window);
    state.title = title != nullptr ? title : "";
    state.scaleFactor = scale;
    int width = 0;
    int height = 0;
    gtk_window_get_size(win->window, &width, &height);
    state.innerSize = {scaled(width, scale), scaled(height, scale)};
    state.outerSize = state.innerSize;

    if (GdkWindow* gdkWindow = gtk_widget_get_window(widget)) {
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gdkWindow, &x, &y);
        state.innerPosition = {scaled(x, scale), scaled(y, scale)};
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdkWindow, &frame);
        state.outerPosition = {scaled(frame.x, scale), scaled(frame.y, scale)};
        state.outerSize = {scaled(frame.width, scale), scaled(frame.height, scale)};
        const GdkWindowState flags = gdk_window_get_state(gdkWindow);
        state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
        state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        state.alwaysOnTop = (flags & GDK_WINDOW_STATE_ABOVE) != 0;
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdkWindow), gdkWindow)) {
            state.currentMonitor = monitorInfo(monitor);
        }
    }
    state.focused = gtk_window_is_active(win->window);
    state.decorated = gtk_window_get_decorated(win->window);
    state.resizable = gtk_window_get_resizable(win->window);
    // GTK lets the window manager maximize only windows that can be resized.
    state.maximizable = win->config.maximizable && state.resizable;
    state.minimizable = win->config.minimizable;
    state.closable = gtk_window_get_deletable(win->window);
    state.visible = gtk_widget_get_visible(widget);
    state.enabled = gtk_widget_get_sensitive(widget);
    state.theme = win->config.theme ? *win->config.theme : systemTheme();
    return state;
}

std::optional<WebviewState> GtkShell::webviewState(std::string_view label) const {
    const Window* win = windows_.find(label);
    if (win == nullptr || win->view == nullptr) return std::nullopt;
    GtkWidget* view = GTK_WIDGET(win->view);
    const int scale = gtk_widget_get_scale_factor(view);
    GtkAllocation allocation{};
    gtk_widget_get_allocation(view, &allocation);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(view, GTK_WIDGET(win->window), 0, 0, &x, &y);
    return WebviewState{.position = {scaled(x, scale), scaled(y, scale)},
                        .size = {scaled(allocation.width, scale), scaled(allocation.height, scale)}};
}

std::vector<MonitorInfo> GtkShell::monitors() const {
    std::vector<MonitorInfo> all;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return all;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) all.push_back(monitorInfo(gdk_display_get_monitor(display, i)));
    return all;
}

std::optional<MonitorInfo> GtkShell::primaryMonitor() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr) return std::nullopt;
    return monitorInfo(monitor);
}

std::optional<DevicePosition> GtkShell::cursorPosition() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    return DevicePosition{scaled(x, scale), scaled(y, scale)};
}

Result<void> GtkShell::toggleMaximize(std::string_view label) {
    Window* win = windows_.find(label);
    if (win == nullptr) return fail("window `" + std::string(label) + "` no longer exists");
    if (gtk_window_is_maximized(win->window)) {
        gtk_window_unmaximize(win->window);
    } else {
        gtk_window_maximize(win->window);
    }
    return {};
}

}  // namespace solitaire::gtk
