// When things go wrong after start-up: the page's process ending or its page
// no longer answering, loaded afresh within the restart budget, and the end
// of the program with status 101, told to the player (also by the game's
// watcher, when the game itself could not).
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "app_scheme.h"
#include "fatal.h"
#include "gtk_shell.h"
#include "log.h"
#include "shell_window.h"
#include "stop_notice.h"

namespace solitaire::gtk {

namespace {

const char* terminationText(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "it crashed or was killed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "it used more memory than allowed";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "it was ended by the program";
    }
    return "for an unknown reason";
}

// WebKit says once that a page is not answering, when it has left a key
// press unanswered for 3 s, and again only when it answers. Meanwhile the
// shell looks again at this pace, well within the hang policy's gap between
// two sightings of one hang.
constexpr guint kHangLookSeconds = 5;
// How long the page may take over the shell's own question before that, too,
// counts as not answering: WebKit's own patience with a key press.
constexpr std::chrono::seconds kPingPatience{3};

}  // namespace

void GtkShell::endLoopAfterFailure() {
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

GtkWidget* newStopNoticeDialog(const std::string& productName, std::string_view whatFailed) {
    const StopNotice notice = stopNotice(productName, whatFailed);
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                               notice.headline.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", notice.details.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), productName.c_str());
    return dialog;
}

void showLostGameNotice(const AppIdentity& identity, std::string_view whatFailed) {
    g_set_prgname(identity.identifier.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return;
    GtkWidget* dialog = newStopNoticeDialog(identity.productName, whatFailed);
    gtk_window_present(GTK_WINDOW(dialog));
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

bool GtkShell::showStopNotice() {
    try {
        GtkWidget* dialog = newStopNoticeDialog(context_->config.identity.productName, failureMessage_);
        gtk_window_set_application(GTK_WINDOW(dialog), app_.get());
        g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
        gtk_widget_show(dialog);
        gtk_window_present(GTK_WINDOW(dialog));
        return true;
    } catch (...) {
        return false;
    }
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
    // Whatever hung went with the process.
    endHangWatch(win);
    if (win.endingHang) {
        // The shell ended a page that stopped answering: its process did
        // not fail, so the restart budget is left alone, and a page that
        // hangs again gets the same wait.
        logWarn("the page stopped responding for good; loading it afresh");
        webkit_web_view_load_uri(win.view, appUrl(win.config.url).c_str());
        return;
    }
    if (reloadAfterLoss(terminationText(reason))) webkit_web_view_load_uri(win.view, appUrl(win.config.url).c_str());
}

void GtkShell::responsivenessThunk(GObject*, GParamSpec*, gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    try {
        win->shell->onResponsiveness(*win);
    } catch (...) {
        // The page is left as it is.
    }
}

// WebKit watches the page's answers to key presses, but not to pointer
// presses, and a player of this game uses the pointer: after each press the
// shell asks the page a question of its own (an empty script) and takes an
// answer that has not come within kPingPatience as the page not answering.
gboolean GtkShell::pointerPressThunk(GtkWidget*, GdkEventButton*, gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    try {
        win->shell->askPage(*win);
    } catch (...) {
    }
    return FALSE;  // the press is the page's
}

namespace {

// The question in flight: the window it is about, and the cancellable that
// says the window (or the page asked) is gone, which the answer checks
// before it touches the window.
struct Ping {
    GObjectPtr<GCancellable> cancellable;
    void* window;
};

}  // namespace

void GtkShell::askPage(Window& win) {
    if (win.view == nullptr || win.ping || failureStatus_) return;
    win.ping = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    win.pingSent = HangPolicy::Clock::now();
    auto* ping = new Ping{GObjectPtr<GCancellable>::ref(win.ping.get()), &win};
    webkit_web_view_evaluate_javascript(win.view, "0", -1, nullptr, nullptr, win.ping.get(), pageAnsweredThunk, ping);
    if (win.hangLook == 0) win.hangLook = g_timeout_add_seconds(kHangLookSeconds, hangLookThunk, &win);
}

void GtkShell::pageAnsweredThunk(GObject* view, GAsyncResult* result, gpointer raw) {
    const std::unique_ptr<Ping> ping(static_cast<Ping*>(raw));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
        g_object_unref(value);
    }
    if (error != nullptr) g_error_free(error);
    if (g_cancellable_is_cancelled(ping->cancellable.get())) return;
    auto* win = static_cast<Window*>(ping->window);
    win->ping.reset();
    try {
        win->shell->onResponsiveness(*win);
    } catch (...) {
    }
}

bool GtkShell::answering(const Window& win) const {
    if (!webkit_web_view_get_is_web_process_responsive(win.view)) return false;
    return !win.ping || HangPolicy::Clock::now() - win.pingSent < kPingPatience;
}

void GtkShell::onResponsiveness(Window& win) {
    if (win.view == nullptr) return;
    if (answering(win)) {
        if (!win.ping) endHangWatch(win);
        return;
    }
    logDebug("the page is not responding; waiting for it");
    win.hang.sighted(HangPolicy::Clock::now());
    if (win.hangLook == 0) win.hangLook = g_timeout_add_seconds(kHangLookSeconds, hangLookThunk, &win);
}

gboolean GtkShell::hangLookThunk(gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    bool again = false;
    try {
        again = win->shell->lookAtHang(*win);
    } catch (...) {
    }
    if (!again) win->hangLook = 0;
    return again ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// A page that stays hung is ended and loaded afresh, as after a crash, but
// outside the restart budget (onWebProcessTerminated): the player gets a new
// game instead of a frozen board, and a spinning script stops burning a core.
bool GtkShell::lookAtHang(Window& win) {
    if (win.view == nullptr || failureStatus_) return false;
    if (answering(win)) {
        // Still waiting for an answer that is not late yet.
        if (win.ping) return true;
        win.hang.reset();
        return false;
    }
    if (!win.hang.sighted(HangPolicy::Clock::now())) return true;
    // This source ends with this call; the termination's own notifications
    // must not remove it again.
    win.hangLook = 0;
    win.endingHang = true;
    webkit_web_view_terminate_web_process(win.view);
    win.endingHang = false;
    return false;
}

void GtkShell::endHangWatch(Window& win) {
    if (win.hangLook != 0) g_source_remove(std::exchange(win.hangLook, 0));
    if (win.ping) g_cancellable_cancel(win.ping.get());
    win.ping.reset();
    win.hang.reset();
}

}  // namespace solitaire::gtk
