// What every part of the GTK shell knows of a window: the toplevel, its web
// view and the page-to-host bridge, with the fit that sized them. Private to
// the shell's files.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "command_bridge.h"
#include "geometry.h"
#include "fit_occasions.h"
#include "hang_policy.h"
#include "gtk_shell.h"

namespace solitaire::gtk {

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
    LogicalSize fitted{0, 0};
    double zoom = 1;
    // When the window is fitted again and moved back inside its work area.
    FitOccasions fitOccasions;
    // A page that stopped answering, until it is given up on (failures.cpp):
    // the sightings so far, the source that looks again while it lasts (or
    // 0), the shell's own question to the page while it is unanswered and
    // when it was asked, and whether the shell itself is ending the page's
    // process.
    HangPolicy hang;
    guint hangLook = 0;
    GObjectPtr<GCancellable> ping;
    HangPolicy::Clock::time_point pingSent;
    bool endingHang = false;

    // Until GTK destroys the toplevel.
    bool open() const { return window != nullptr; }
};

// From now on, names the program's first process (programProcessId) as the
// owner of every window this process shows on X11, where GDK names this
// one: a desktop, and whoever finds the program's windows by the process it
// started, looks for that one.
void nameProgramAsOwner();

// The stop notice (stop_notice.h) in a message window of its own, owned by
// the program; the caller shows it.
GtkWidget* newStopNoticeDialog(const std::string& productName, std::string_view whatFailed);

}  // namespace solitaire::gtk
