// What the host needs of a window shell, in terms that name no platform. A
// backend (one folder per platform) implements WindowShell; the host's own
// logic stays here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app_config.h"
#include "app_context.h"
#include "result.h"

namespace solitaire {

// The application as the setup hook sees it at the ready point.
class AppHandle {
public:
    virtual ~AppHandle() = default;
    virtual const AppContext& context() const = 0;
};

using SetupHook = std::function<Result<void>(AppHandle&)>;

// The shell's start-up record as the host configures it: no application
// commands, plug-ins, menu, tray icon or run-event handler; only the hook.
struct AppBuilder {
    SetupHook setup;
};

// A builder with the shell's defaults: its hook does nothing and succeeds.
AppBuilder makeAppBuilder();

// Creates one configured window with its web view; a backend implements it
// for its ready point.
class WindowFactory {
public:
    virtual ~WindowFactory() = default;
    virtual Result<void> createWindow(const WindowConfig& window) = 0;
};

// The ready point: creates every window marked to be created at start, then
// calls the setup hook. The first failure is returned with its text.
Result<void> setUpApp(WindowFactory& factory, AppHandle& app, const AppBuilder& builder);

// What a backend calls at its ready point: setUpApp, and on failure the fatal
// error "Failed to setup app: " followed by the failure's text.
void completeStartup(WindowFactory& factory, AppHandle& app, const AppBuilder& builder);

class WindowShell {
public:
    virtual ~WindowShell() = default;

    // Builds the application from `builder` and `context`, then runs the
    // event loop on the calling thread until the last window is gone and
    // returns the loop's exit code. An error means something failed before
    // the loop started.
    virtual Result<int> run(AppBuilder builder, AppContext context) = 0;
};

}  // namespace solitaire
