// When things go wrong after start-up: the page's process ending, and the
// end of the program with status 101, told to the player (also by the
// game's watcher, when the game itself could not).
#include <string>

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

}  // namespace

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

}  // namespace solitaire::gtk
