#include "gtk_shell.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "app_scheme.h"
#include "bridge_message.h"
#include "content_fit.h"
#include "fatal.h"
#include "guarded_answer.h"
#include "log.h"
#include "stop_notice.h"
#include "web_engine.h"
#include "window_fit.h"

namespace solitaire::gtk {

// Where the page's script messages arrive:
// window.webkit.messageHandlers.solitaire.postMessage({family, command, args}).
constexpr const char* kBridgeChannel = "solitaire";

struct GtkShell::Window {
    GtkShell* shell = nullptr;
    WindowConfig config;
    // Owned by GTK; both are cleared when the window is destroyed.
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> content;
    std::unique_ptr<CommandBridge> bridge;
    // The content size the window was last given, and the page's zoom with
    // it: the configured size at zoom 1 where the window fits its monitor.
    PhysicalSize fitted{0, 0};
    double zoom = 1;
};

namespace {

std::int64_t scaled(double logical, int scale) {
    return static_cast<std::int64_t>(std::llround(logical * scale));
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

GdkRGBA rgbaColor(unsigned rgba) {
    return GdkRGBA{((rgba >> 24) & 0xff) / 255.0, ((rgba >> 16) & 0xff) / 255.0,
                   ((rgba >> 8) & 0xff) / 255.0, (rgba & 0xff) / 255.0};
}

// The window's own background, which shows until the web view has drawn.
void paintBackground(GtkWidget* window, const GdkRGBA& color) {
    const GCharPtr rgb(gdk_rgba_to_string(&color));
    const std::string css = std::string("window { background-color: ") + rgb.get() + "; }";
    auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The zoom keys of browsers (Ctrl with plus, minus or zero) and Ctrl with the
// wheel do nothing in this program.
gboolean swallowZoomKeys(GtkWidget*, GdkEventKey* event, gpointer) {
    if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
    switch (event->keyval) {
        case GDK_KEY_plus: case GDK_KEY_equal: case GDK_KEY_minus: case GDK_KEY_0:
        case GDK_KEY_KP_Add: case GDK_KEY_KP_Subtract: case GDK_KEY_KP_0:
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean swallowZoomScroll(GtkWidget*, GdkEventScroll* event, gpointer) {
    return (event->state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

// Frames may show only the application's own pages; new windows are never
// opened. Other decisions keep WebKit's defaults.
bool decideNavigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return true;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && isAppNavigation(uri)) {
        webkit_policy_decision_use(decision);
    } else {
        logWarn([&] { return std::string("navigation refused: ") + (uri ? uri : "(none)"); });
        webkit_policy_decision_ignore(decision);
    }
    return true;
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer) {
    try {
        return decideNavigation(decision, type) ? TRUE : FALSE;
    } catch (...) {
        // Undecided, the page stays where it is.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
}

// The page's right press is its own (it starts a drag like any press);
// WebKit's menu would offer Reload, which throws the game away.
gboolean refuseContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
}

// Nothing the page does may write a file: a download is cancelled as soon
// as it starts, before it has a destination, and refused a destination
// should it still ask for one.
gboolean refuseDestination(WebKitDownload* download, gchar*, gpointer) {
    webkit_download_cancel(download);
    return TRUE;
}

void cancelDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(refuseDestination), nullptr);
    webkit_download_cancel(download);
    logWarn("a download was cancelled");
}

const char* terminationText(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "it crashed or was killed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "it used more memory than allowed";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "it was ended by the program";
    }
    return "for an unknown reason";
}

// Waits (briefly) until the web view's helper processes, which this process
// started, have exited and been reaped, so that none outlives the program.
void awaitHelperProcesses() {
    const gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD) return;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10 * 1000);
    }
    logWarn("helper processes still running at exit");
}

}  // namespace

GtkShell::GtkShell(SchemeHandler serve, ShellOptions options)
    : serve_(std::move(serve)), options_(std::move(options)) {}

GtkShell::~GtkShell() {
    if (textScaleSource_ != 0) g_signal_handler_disconnect(gdk_screen_get_default(), textScaleSource_);
}

const AppContext& GtkShell::context() const { return *context_; }

Result<int> GtkShell::run(AppBuilder builder, AppContext context) {
    // Nothing else runs yet, so the environment may still change safely.
    prepareEngineEnvironment();
    // GTK names the window after the program: its Wayland app id and its X11
    // WM_CLASS. Docks and overviews look the desktop entry up by that name, so
    // it is the identifier the entry is named after, not the executable's name.
    g_set_prgname(context.config.identity.identifier.c_str());
    // GTK would end the process itself if it found no display; ask first so
    // the failure is reported like every other start-up failure.
    if (!gtk_init_check(nullptr, nullptr)) {
        return fail("cannot open a display (DISPLAY / WAYLAND_DISPLAY not set or not reachable)");
    }
    context_.emplace(std::move(context));
    builder_ = std::move(builder);
    if (GdkScreen* screen = gdk_screen_get_default()) {
        textScale_ = takeOverTextScale(screen);
        textScaleSource_ = g_signal_connect(screen, "notify::resolution", G_CALLBACK(textScaleThunk), this);
    }

    const std::string& identifier = context_->config.identity.identifier;
    if (!g_application_id_is_valid(identifier.c_str())) {
        return fail("`" + identifier + "` is not a valid application identifier");
    }
    if (auto built = buildWebContext(); !built) return fail(built.error());

    // Not unique: a second start opens a second game rather than raising the
    // first one's window.
    app_ = GObjectPtr<GtkApplication>::adopt(
        gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    g_signal_connect(app_.get(), "activate", G_CALLBACK(activateThunk), this);

    // No arguments are passed on: nothing on the command line configures the
    // program. The loop ends when the last window has been destroyed.
    const int status = g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
    if (endSource_ != 0) g_source_remove(std::exchange(endSource_, 0));
    if (textScaleSource_ != 0) {
        g_signal_handler_disconnect(gdk_screen_get_default(), std::exchange(textScaleSource_, 0));
    }

    windows_.clear();
    app_.reset();
    webContext_.reset();
    awaitHelperProcesses();
    return failureStatus_.value_or(status);
}

void GtkShell::endWithFailure(std::string_view message) {
    reportFatal(message);
    if (failureStatus_) return;
    failureStatus_ = kFatalExitStatus;
    failureMessage_ = std::string(message);
    // Not from inside the signal that brought the failure (a web view's, the
    // application's): the windows go from the main loop, once it has returned.
    endSource_ = g_idle_add(endThunk, this);
}

gboolean GtkShell::endThunk(gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    shell->endSource_ = 0;
    bool shown = false;
    for (const auto& win : shell->windows_) {
        if (win->window == nullptr) continue;
        shown = shown || gtk_widget_get_visible(GTK_WIDGET(win->window));
        gtk_widget_destroy(GTK_WIDGET(win->window));
    }
    // A player who saw the window learns why it went; the loop then ends
    // when the message is closed, its window being the application's last.
    if (shown && shell->showStopNotice()) return G_SOURCE_REMOVE;
    // Also when no window was ever made, which leaves nothing to close.
    g_application_quit(G_APPLICATION(shell->app_.get()));
    return G_SOURCE_REMOVE;
}

bool GtkShell::showStopNotice() {
    try {
        const StopNotice notice = stopNotice(context_->config.identity.productName, failureMessage_);
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                                   "%s", notice.headline.c_str());
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", notice.details.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), context_->config.identity.productName.c_str());
        gtk_window_set_application(GTK_WINDOW(dialog), app_.get());
        g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
        gtk_widget_show(dialog);
        gtk_window_present(GTK_WINDOW(dialog));
        return true;
    } catch (...) {
        return false;
    }
}

Result<void> GtkShell::buildWebContext() {
    const std::string& identifier = context_->config.identity.identifier;
    // Per-user data and cache folders named after the identifier; the page
    // stores nothing that must survive, but the web view keeps its profile
    // there instead of in a shared default location.
    const GCharPtr dataDir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
    const GCharPtr cacheDir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", dataDir.get(), "base-cache-directory", cacheDir.get(), nullptr));
    webContext_ = newGameWebContext(manager.get());
    if (!webContext_) return fail("the web view's context could not be created");

    const std::string scheme(kAppSchemeName);
    webkit_web_context_register_uri_scheme(webContext_.get(), scheme.c_str(), schemeThunk, this,
                                           nullptr);
    // Secure and CORS-enabled, so that the page is a secure context and its
    // module scripts, import() and fetch() load as they would over HTTPS.
    // WebKit already trusts the host name localhost; the registration keeps
    // that from hanging on the host name.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    g_signal_connect(webContext_.get(), "download-started", G_CALLBACK(cancelDownload), nullptr);

    if (options_.allowAutomation) {
        webkit_web_context_set_automation_allowed(webContext_.get(), TRUE);
        g_signal_connect(webContext_.get(), "automation-started", G_CALLBACK(automationStartedThunk),
                         this);
    }
    return {};
}

void GtkShell::automationStartedThunk(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self) {
    try {
        static_cast<GtkShell*>(self)->onAutomationStarted(session);
    } catch (...) {
        // The session then never gets a view, and the driver reports that.
    }
}

void GtkShell::onAutomationStarted(WebKitAutomationSession* session) {
    // The driver matches a requested browser name and version against these.
    const AppIdentity& identity = context_->config.identity;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned micro = 0;
    std::sscanf(identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, identity.productName.c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(createAutomationViewThunk), this);
}

WebKitWebView* GtkShell::createAutomationViewThunk(WebKitAutomationSession*, gpointer self) {
    try {
        return static_cast<GtkShell*>(self)->onCreateAutomationView();
    } catch (...) {
        return nullptr;
    }
}

// The session drives the game's own window rather than one it opens: the
// first window's view, once. Further requests (a new window or tab) are
// refused, since the program has exactly one window.
WebKitWebView* GtkShell::onCreateAutomationView() {
    if (automationViewTaken_ || windows_.empty() || windows_.front()->view == nullptr) return nullptr;
    automationViewTaken_ = true;
    return windows_.front()->view;
}

void GtkShell::activateThunk(GApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    try {
        shell->onActivate();
    } catch (...) {
        try {
            shell->endWithFailure("Failed to setup app: " + currentExceptionText());
        } catch (...) {
            shell->endWithFailure("Failed to setup app: out of memory");
        }
    }
}

void GtkShell::onActivate() {
    if (activated_) return;
    activated_ = true;
    completeStartup(*this, *this, builder_);
}

Result<void> GtkShell::createWindow(const WindowConfig& config) {
    if (config.label.empty()) return fail("a window needs a label");
    if (find(config.label) != nullptr) return fail("a window labelled `" + config.label + "` already exists");
    if (config.url.empty()) return fail("window `" + config.label + "` has no page to open");

    auto entry = std::make_unique<Window>();
    Window& win = *entry;
    win.shell = this;
    win.config = config;
    setUpWindow(win);
    setUpBridge(win);
    setUpWebView(win);
    GtkWidget* widget = GTK_WIDGET(win.window);
    g_signal_connect(widget, "destroy", G_CALLBACK(destroyThunk), &win);
    // Framed, moved to another monitor or given another scale, the window is
    // fitted again to where it now is.
    g_signal_connect(widget, "configure-event", G_CALLBACK(configureThunk), &win);
    g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(scaleThunk), &win);

    webkit_web_view_load_uri(win.view, appUrl(config.url).c_str());

    if (config.fullscreen) gtk_window_fullscreen(win.window);
    if (config.maximized) gtk_window_maximize(win.window);
    if (config.visible) {
        gtk_widget_show_all(widget);
        if (config.focusOnCreate) gtk_window_present(win.window);
    } else {
        gtk_widget_show(GTK_WIDGET(win.view));
    }
    windows_.push_back(std::move(entry));
    logDebug([&] { return "window `" + config.label + "` created"; });
    return {};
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

void GtkShell::setUpBridge(Window& win) {
    win.content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
    g_signal_connect(win.content.get(), signal.c_str(), G_CALLBACK(scriptMessageThunk), &win);
    webkit_user_content_manager_register_script_message_handler_with_reply(win.content.get(),
                                                                           kBridgeChannel, nullptr);
    win.bridge = std::make_unique<CommandBridge>(*context_, *this);
    if (!options_.documentStartScript.empty()) {
        WebKitUserScript* script = webkit_user_script_new(
            options_.documentStartScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(win.content.get(), script);
        webkit_user_script_unref(script);
    }
}

void GtkShell::setUpWebView(Window& win) {
    const WebViewConfig& web = win.config.webview;
    auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_enable_javascript(settings.get(), web.javascript);
    webkit_settings_set_enable_developer_extras(settings.get(), web.developerTools.value_or(false));
    // The page gets no access to local files.
    webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
    if (web.userAgent) webkit_settings_set_user_agent(settings.get(), web.userAgent->c_str());
    applyGameSettings(settings.get());

    GtkWidget* widget = GTK_WIDGET(win.window);
    GtkWidget* view = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", webContext_.get(), "user-content-manager",
        win.content.get(), "settings", settings.get(), "is-ephemeral", web.privateMode,
        "is-controlled-by-automation", options_.allowAutomation ? TRUE : FALSE, nullptr));
    win.view = WEBKIT_WEB_VIEW(view);
    webkit_web_view_set_zoom_level(win.view, win.zoom);
    if (win.config.backgroundColor) {
        const GdkRGBA color = rgbaColor(*win.config.backgroundColor);
        webkit_web_view_set_background_color(win.view, &color);
        paintBackground(widget, color);
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(refuseContextMenu), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(webProcessTerminatedThunk), &win);
    if (!web.zoomHotkeys) {
        g_signal_connect(widget, "key-press-event", G_CALLBACK(swallowZoomKeys), nullptr);
        g_signal_connect(view, "scroll-event", G_CALLBACK(swallowZoomScroll), nullptr);
    }
    if (options_.allowAutomation) {
        // A driver ending its session closes the browsing context; the
        // window goes with it, so the program ends as after the player's close.
        g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), widget);
    }
    gtk_container_add(GTK_CONTAINER(widget), view);
}

// The window keeps its configured content size where the whole window fits
// the room its monitor leaves; elsewhere the content is made smaller in the
// same proportion and the page zoomed out by as much, so that it lays out
// exactly as at full size and the player sees the whole board. Where the
// desktop asks for larger text, the window and the page's zoom grow by as
// much (within the same room), so the page keeps its layout, only larger.
// Only a fixed size needs this: a resizable window is the window manager's.
void GtkShell::fitWindow(Window& win) {
    if (win.config.resizable) {
        if (win.fitted.width == 0) {
            win.fitted = {static_cast<std::int64_t>(win.config.contentSize.width),
                          static_cast<std::int64_t>(win.config.contentSize.height)};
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
    const PhysicalSize frame = measuredFrame(win.window).value_or(expectedFrame(display));
    ContentFit fit = fitContent(win.config.contentSize, textScale_, frame, roomOn(monitor));
    // The fit's zoom is of the page as the text scale has already enlarged
    // it; WebKit is given the whole of it.
    fit.zoom *= textScale_;
    if (fit.content.width != win.fitted.width || fit.content.height != win.fitted.height || fit.zoom != win.zoom) {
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
    if (mapped && fit.fits) keepInside(win.window, monitor);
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
    if (resolution <= 0 || resolution == 96.0) return;
    shell->textScale_ = takeOverTextScale(GDK_SCREEN(screen));
    for (const auto& win : shell->windows_) configureThunk(nullptr, nullptr, win.get());
}

void GtkShell::destroyThunk(GtkWidget*, gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    win->window = nullptr;
    win->view = nullptr;
}

void GtkShell::schemeThunk(WebKitURISchemeRequest* request, gpointer self) {
    try {
        static_cast<GtkShell*>(self)->onSchemeRequest(request);
    } catch (...) {
        // Even the failure response could not be built (memory ran out):
        // the request still ends, as a failed load.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the request could not be answered");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    }
}

// Everything that can throw happens before the request is finished, so a
// request is finished exactly once: here or, failing that, in the thunk.
void GtkShell::onSchemeRequest(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    AppResponse reply = guardedSchemeAnswer([&] { return serve_(uri != nullptr ? uri : "", *context_); },
                                            context_->pageOrigin);

    // The body moves into a GBytes that frees it when WebKit has read it.
    auto* body = new std::vector<std::uint8_t>(std::move(reply.body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, body));
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);

    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [name, value] : reply.headers) {
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
        }
    }
    // The response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The reply to one script message, sent exactly once: the first answer
// goes to the page, later ones are dropped, and a call that ends without
// one (an exception on the way) is answered with an error, so the page's
// promise always settles.
class GtkShell::OneReply {
public:
    explicit OneReply(WebKitScriptMessageReply* reply) : reply_(reply) {}
    ~OneReply() { error("the host could not answer the command"); }
    OneReply(const OneReply&) = delete;
    OneReply& operator=(const OneReply&) = delete;

    void value(JSCValue* value) noexcept {
        if (!std::exchange(sent_, true)) webkit_script_message_reply_return_value(reply_, value);
    }
    void error(const char* message) noexcept {
        if (!std::exchange(sent_, true)) webkit_script_message_reply_return_error_message(reply_, message);
    }

private:
    WebKitScriptMessageReply* reply_;
    bool sent_ = false;
};

gboolean GtkShell::scriptMessageThunk(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    OneReply once(reply);
    try {
        win->shell->onScriptMessage(*win, message, once);
    } catch (...) {
        // `once` answers with an error as it goes.
    }
    return TRUE;
}

void GtkShell::onScriptMessage(Window& win, JSCValue* message, OneReply& reply) {
    JSCContext* js = jsc_value_get_context(message);
    Result<std::string> answer = guardedBridgeAnswer([&]() -> Result<std::string> {
        if (win.view == nullptr) return fail("the window is closing");
        // The message goes to the bridge as JSON text, checked by the same
        // code on every platform. A value with no JSON form (undefined, a
        // function, a cycle) leaves an exception behind, which must not
        // outlive this call.
        const GCharPtr json(jsc_value_to_json(message, 0));
        jsc_context_clear_exception(js);
        const char* uri = webkit_web_view_get_uri(win.view);
        const BridgeMessage posted{
            .windowLabel = win.config.label,
            .documentUrl = uri != nullptr ? uri : "",
            .json = json ? std::optional<std::string_view>(json.get()) : std::nullopt,
        };
        return answerBridgeMessage(*win.bridge, posted);
    });
    if (!answer) {
        logDebug([&] { return answer.error().message; });
        reply.error(answer.error().message.c_str());
        return;
    }
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(js, answer->c_str()));
    if (!value) {
        // Text the page's engine cannot read as JSON; the guard above lets
        // only valid UTF-8 through, so this is a last resort.
        jsc_context_clear_exception(js);
        reply.error("the host's answer is not valid JSON");
        return;
    }
    reply.value(value.get());
}

void GtkShell::webProcessTerminatedThunk(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                         gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    try {
        win->shell->onWebProcessTerminated(*win, reason);
    } catch (...) {
        win->shell->endWithFailure("the web view's process ended and the page could not be loaded again");
    }
}

// The page's process ended while its window stays. The game in it is gone
// either way; a fresh page deals a new one instead of leaving the window
// blank, unless the process keeps ending, where reloading would only loop.
void GtkShell::onWebProcessTerminated(Window& win, WebKitWebProcessTerminationReason reason) {
    if (win.view == nullptr || failureStatus_) return;
    if (!webProcessRestarts_.allowRestart(RestartBudget::Clock::now())) {
        endWithFailure(webProcessRestarts_.exhaustedMessage(terminationText(reason)));
        return;
    }
    logWarn([&] {
        return std::string("the web view's process ended (") + terminationText(reason) +
               "); loading the page afresh";
    });
    webkit_web_view_load_uri(win.view, appUrl(win.config.url).c_str());
}

GtkShell::Window* GtkShell::find(std::string_view label) const {
    for (const auto& win : windows_) {
        if (win->window != nullptr && win->config.label == label) return win.get();
    }
    return nullptr;
}

GtkWindow* GtkShell::window(std::string_view label) const {
    const Window* win = find(label);
    return win != nullptr ? win->window : nullptr;
}

WebKitWebView* GtkShell::webView(std::string_view label) const {
    const Window* win = find(label);
    return win != nullptr ? win->view : nullptr;
}

std::vector<std::string> GtkShell::windowLabels() const {
    std::vector<std::string> labels;
    for (const auto& win : windows_) {
        if (win->window != nullptr) labels.push_back(win->config.label);
    }
    return labels;
}

std::optional<WindowState> GtkShell::windowState(std::string_view label) const {
    const Window* win = find(label);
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
    const Window* win = find(label);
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

std::optional<PhysicalPosition> GtkShell::cursorPosition() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition{scaled(x, scale), scaled(y, scale)};
}

Result<void> GtkShell::toggleMaximize(std::string_view label) {
    Window* win = find(label);
    if (win == nullptr) return fail("window `" + std::string(label) + "` no longer exists");
    if (gtk_window_is_maximized(win->window)) {
        gtk_window_unmaximize(win->window);
    } else {
        gtk_window_maximize(win->window);
    }
    return {};
}

}  // namespace solitaire::gtk
