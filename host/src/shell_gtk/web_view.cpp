// The web view inside the window, and what the page may and may not do in
// it: only the application's own pages, no new windows, no context menu, no
// zoom keys.
#include <string>

#include "app_scheme.h"
#include "gtk_shell.h"
#include "log.h"
#include "shell_window.h"
#include "web_engine.h"

namespace solitaire::gtk {

namespace {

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

}  // namespace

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
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(responsivenessThunk), &win);
    g_signal_connect(view, "button-press-event", G_CALLBACK(pointerPressThunk), &win);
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

}  // namespace solitaire::gtk
