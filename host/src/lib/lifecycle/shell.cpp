#include "shell.h"

#include "fatal.h"

namespace solitaire {

AppBuilder makeAppBuilder() {
    return AppBuilder{.setup = [](AppHandle&) -> Result<void> { return {}; }};
}

Result<void> setUpApp(WindowFactory& factory, AppHandle& app, const AppBuilder& builder) {
    for (const WindowConfig& window : app.context().config.windows) {
        if (!window.createAtStart) continue;
        if (auto created = factory.createWindow(window); !created) return created;
    }
    if (builder.setup) return builder.setup(app);
    return {};
}

void completeStartup(WindowFactory& factory, AppHandle& app, const AppBuilder& builder) {
    if (auto ready = setUpApp(factory, app, builder); !ready) {
        fatalError("Failed to setup app: " + ready.error().message);
    }
}

}  // namespace solitaire
