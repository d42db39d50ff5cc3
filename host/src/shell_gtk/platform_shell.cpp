// The window shell the program runs on Linux. Part of the program, not of the
// shell library: tests and other programs build a GtkShell of their own.
#include <memory>

#include "gtk_shell.h"
#include "program.h"

namespace solitaire {

std::unique_ptr<WindowShell> makePlatformShell() { return std::make_unique<gtk::GtkShell>(); }

void showLostGameNotice(const AppIdentity& identity, std::string_view failure) {
    gtk::showLostGameNotice(identity, failure);
}

// WebKitGTK loads the application's scheme as it is.
std::string_view platformPageOrigin() noexcept { return kAppSchemeOrigin; }

}  // namespace solitaire
