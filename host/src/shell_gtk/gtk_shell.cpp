// The shell's life: the application, its web context and the ready point,
// the windows it creates, and the end of the loop. The window itself is in
// window.cpp, its web view in web_view.cpp, the pages and the bridge in
// pages.cpp, and what happens when things go wrong in failures.cpp.
#include "gtk_shell.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app_scheme.h"
#include "child_processes.h"
#include "fatal.h"
#include "guarded_answer.h"
#include "log.h"
#include "process_exit.h"
#include "shell_window.h"
#include "web_engine.h"
#include "window_fit.h"

namespace solitaire::gtk {

namespace {

// How long the helpers have to end on their own after the last window.
constexpr gint64 kHelperDeadlineMs = 1000;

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


// Whether every child of this process has ended and been reaped. GLib reaps
// the engine's helpers (it spawned them), so they are only looked at here.
bool helpersGone() {
    siginfo_t info{};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

// Waits until the web view's helper processes, which this process started,
// have exited and been reaped. They end within a few hundred milliseconds of
// losing their views and context; one stopped, or with its page's script
// spinning, never does, and is ended at the deadline so that none outlives
// the program.
void endHelperProcesses() {
    const gint64 deadline = g_get_monotonic_time() + kHelperDeadlineMs * 1000;
    while (!helpersGone()) {
        if (g_get_monotonic_time() >= deadline) {
            killAndReap(runningChildren(), "that had not exited when the program ended");
            return;
        }
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10 * 1000);
    }
}

// Xlib calls this when the display's connection is lost (the X server ended
// or the session went) and ends the process if it returns; GDK's own handler
// would end it with status 1 and no word. Nothing of the toolkit works any
// more: the helpers are ended by their ids.
int displayLost(Display*) {
    reportFatal("the connection to the display was lost");
    try {
        killAndReap(runningChildren(), "as the display was lost");
    } catch (...) {
        // Out of memory: the game's watcher ends what is left.
    }
    std::fflush(nullptr);
    exitImmediately(kFatalExitStatus);
}

}  // namespace


GtkShell::GtkShell(SchemeHandler serve, ShellOptions options)
    : serve_(std::move(serve)), options_(std::move(options)) {}

GtkShell::~GtkShell() {
    if (textScaleSource_ != 0) g_signal_handler_disconnect(gdk_screen_get_default(), textScaleSource_);
    if (monitorsSource_ != 0) g_signal_handler_disconnect(gdk_screen_get_default(), monitorsSource_);
}

const AppContext& GtkShell::context() const { return *context_; }

Result<int> GtkShell::run(AppBuilder builder, AppContext context) {
    // Nothing else runs yet, so the environment may still change safely.
    prepareEngineEnvironment(options_.skipUnusedGl);
    // GTK names the window after the program: its Wayland app id and its X11
    // WM_CLASS. Docks and overviews look the desktop entry up by that name, so
    // it is the identifier the entry is named after, not the executable's name.
    g_set_prgname(context.config.identity.identifier.c_str());
    // GTK would end the process itself if it found no display; ask first so
    // the failure is reported like every other start-up failure.
    if (!gtk_init_check(nullptr, nullptr)) {
        return fail("cannot open a display (DISPLAY / WAYLAND_DISPLAY not set or not reachable)");
    }
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(displayLost);
    nameProgramAsOwner();
    context_.emplace(std::move(context));
    builder_ = std::move(builder);
    if (GdkScreen* screen = gdk_screen_get_default()) {
        textScale_ = takeOverTextScale(screen);
        textScaleSource_ = g_signal_connect(screen, "notify::resolution", G_CALLBACK(textScaleThunk), this);
        monitorsSource_ = g_signal_connect(screen, "monitors-changed", G_CALLBACK(monitorsThunk), this);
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
    if (monitorsSource_ != 0) {
        g_signal_handler_disconnect(gdk_screen_get_default(), std::exchange(monitorsSource_, 0));
    }

    windows_.clear();
    app_.reset();
    webContext_.reset();
    endHelperProcesses();
    return failureStatus_.value_or(status);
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
    auto added = windows_.add(config);
    if (!added) return fail(added.error());
    Window& win = **added;
    win.shell = this;
    setUpWindow(win);
    setUpBridge(win);
    setUpWebView(win);
    GtkWidget* widget = GTK_WIDGET(win.window);
    g_signal_connect(widget, "destroy", G_CALLBACK(destroyThunk), &win);
    // Framed, moved to another monitor or given another scale, the window is
    // fitted again to where it now is; a move alone changes nothing.
    g_signal_connect(widget, "configure-event", G_CALLBACK(configureThunk), &win);
    g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(scaleThunk), &win);

    // The engine's set-up inside the first load blocks this thread for tens
    // of milliseconds; shown first, the window is mapped (with the page's
    // background colour) meanwhile instead of after it.
    const std::string url = appUrl(config.url);
    if (!options_.showBeforeLoad) webkit_web_view_load_uri(win.view, url.c_str());
    if (config.fullscreen) gtk_window_fullscreen(win.window);
    if (config.maximized) gtk_window_maximize(win.window);
    if (config.visible) {
        gtk_widget_show_all(widget);
        if (config.focusOnCreate) gtk_window_present(win.window);
    } else {
        gtk_widget_show(GTK_WIDGET(win.view));
    }
    if (options_.showBeforeLoad) webkit_web_view_load_uri(win.view, url.c_str());
    logDebug([&] { return "window `" + config.label + "` created"; });
    return {};
}

}  // namespace solitaire::gtk
