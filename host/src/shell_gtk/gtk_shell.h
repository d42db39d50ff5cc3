// The window shell on Linux: GTK 3 windows, each with a WebKitGTK web view
// that loads the application's pages through its own URL scheme.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context.h"
#include "asset_server.h"
#include "command_bridge.h"
#include "gobject_ptr.h"
#include "platform.h"
#include "shell.h"
#include "shell_failures.h"
#include "window_registry.h"

namespace solitaire::gtk {

// What a test build of the program may switch on. The game itself runs with
// the defaults: no automation, no scripts of its own in the page.
struct ShellOptions {
    // Lets a WebDriver session (WebKitWebDriver) drive the web view of the
    // first window: the view is made automation-controlled and handed to
    // the session that asks for a browsing context.
    bool allowAutomation = false;
    // Script source run in the top frame of every page before the page's
    // own scripts; empty for none.
    std::string documentStartScript;
    // How the start is set up (the game's defaults; the start-up benchmark
    // turns them off to measure what each is worth). `skipUnusedGl`: see
    // prepareEngineEnvironment. `showBeforeLoad`: a visible window is shown
    // before its page starts loading, since starting the load blocks this
    // thread for tens of milliseconds in the engine's own set-up.
    bool skipUnusedGl = true;
    bool showBeforeLoad = true;
};

// Not final: a test shell may stand in for what the system reports.
class GtkShell : public WindowShell,
                       public WindowFactory,
                       public AppHandle,
                       public ShellQueries,
                       private ShellFailures {
public:
    explicit GtkShell(SchemeHandler serve = serveFromBundle, ShellOptions options = {});
    ~GtkShell() override;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    // WindowShell
    Result<int> run(AppBuilder builder, AppContext context) override;

    // WindowFactory: used at the ready point.
    Result<void> createWindow(const WindowConfig& config) override;

    // AppHandle
    const AppContext& context() const override;

    // ShellQueries: what the command bridge may learn about the windows.
    std::vector<std::string> windowLabels() const override;
    std::optional<WindowState> windowState(std::string_view label) const override;
    std::optional<WebviewState> webviewState(std::string_view label) const override;
    std::vector<MonitorInfo> monitors() const override;
    std::optional<MonitorInfo> primaryMonitor() const override;
    std::optional<DevicePosition> cursorPosition() const override;
    Result<void> toggleMaximize(std::string_view label) override;

    // The live window and web view of `label`, or nullptr; for tests and
    // diagnostics.
    GtkWindow* window(std::string_view label) const;
    WebKitWebView* webView(std::string_view label) const;

private:
    struct Window;

    class OneReply;

    Result<void> buildWebContext();
    // The three parts of createWindow, in this order: the toplevel window
    // with its size, placement and icon; the page-to-host bridge (one
    // channel, answered with a promise) and any document-start script; the
    // web view inside the window, with what the page may and may not do.
    void setUpWindow(Window& win);
    void setUpBridge(Window& win);
    void setUpWebView(Window& win);
    // Sizes the window's content and the page's zoom for the room on its
    // monitor; called for every event that may have changed that room (a
    // configuration, a new scale, text scale or monitor layout), it fits
    // again only where it did.
    void fitWindow(Window& win);
    void onActivate();
    void onSchemeRequest(WebKitURISchemeRequest* request);
    void onScriptMessage(Window& window, JSCValue* message, OneReply& reply);
    void onWebProcessTerminated(Window& window, WebKitWebProcessTerminationReason reason);
    // The web view said whether its page answers, or the page answered the
    // shell's own question (askPage, after each pointer press); while it
    // does not answer, the shell looks again every few seconds and ends a
    // page that stays hung (failures.cpp).
    void onResponsiveness(Window& window);
    void askPage(Window& window);
    bool answering(const Window& window) const;
    // Whether to go on looking.
    bool lookAtHang(Window& window);
    // Stops watching: the page answered, or its process or window is gone.
    static void endHangWatch(Window& window);
    void onAutomationStarted(WebKitAutomationSession* session);
    WebKitWebView* onCreateAutomationView();
    // After a failure (ShellFailures): every window is destroyed, and run()
    // returns once the web view's processes are gone, like after the
    // player's close. Where a window had been shown, a message says why
    // first, and the loop ends when the player closes it.
    void endLoopAfterFailure() override;
    // The message of a failure after the window was shown; false when it
    // could not be made.
    bool showStopNotice();

    static void activateThunk(GApplication* app, gpointer self);
    static void schemeThunk(WebKitURISchemeRequest* request, gpointer self);
    static gboolean scriptMessageThunk(WebKitUserContentManager* manager, JSCValue* message,
                                       WebKitScriptMessageReply* reply, gpointer window);
    static void webProcessTerminatedThunk(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer window);
    static void responsivenessThunk(GObject* view, GParamSpec* property, gpointer window);
    static gboolean hangLookThunk(gpointer window);
    static gboolean pointerPressThunk(GtkWidget* view, GdkEventButton* event, gpointer window);
    static void pageAnsweredThunk(GObject* view, GAsyncResult* result, gpointer ping);
    static void destroyThunk(GtkWidget* widget, gpointer window);
    static gboolean configureThunk(GtkWidget* widget, GdkEventConfigure* event, gpointer window);
    static void scaleThunk(GObject* widget, GParamSpec* property, gpointer window);
    static void textScaleThunk(GObject* screen, GParamSpec* property, gpointer self);
    static void monitorsThunk(GdkScreen* screen, gpointer self);
    static gboolean endThunk(gpointer self);
    static void automationStartedThunk(WebKitWebContext* context, WebKitAutomationSession* session,
                                       gpointer self);
    static WebKitWebView* createAutomationViewThunk(WebKitAutomationSession* session, gpointer self);

    SchemeHandler serve_;
    ShellOptions options_;
    std::optional<AppContext> context_;
    AppBuilder builder_;
    GObjectPtr<GtkApplication> app_;
    GObjectPtr<WebKitWebContext> webContext_;
    WindowRegistry<Window> windows_;
    bool activated_ = false;
    // The pending idle source that ends the loop after a failure, or 0.
    guint endSource_ = 0;
    // The desktop's text scale, which the shell applies to its pages itself
    // (takeOverTextScale), and the handler that follows its changes, or 0.
    double textScale_ = 1.0;
    gulong textScaleSource_ = 0;
    // The handler that follows monitors added, removed or resized, or 0.
    gulong monitorsSource_ = 0;
    // Whether the first window's view already belongs to an automation session.
    bool automationViewTaken_ = false;
};

// The stop notice for the game's watcher (showLostGameNotice in program.h):
// it sets GTK up, shows the message and returns once the player closed it;
// without a display it returns at once.
void showLostGameNotice(const AppIdentity& identity, std::string_view whatFailed);

}  // namespace solitaire::gtk
