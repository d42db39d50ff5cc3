// What every part of the GTK shell knows of a window: the toplevel, its web
// view and the page-to-host bridge, with the fit that sized them. Private to
// the shell's files.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "command_bridge.h"
#include "fit_occasions.h"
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
    PhysicalSize fitted{0, 0};
    double zoom = 1;
    // When the window is fitted again and moved back inside its work area.
    FitOccasions fitOccasions;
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
