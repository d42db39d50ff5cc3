#include "app_config.h"

#include "app_scheme.h"
#include "solitaire_version.h"

namespace solitaire {

AppConfig makeAppConfig() {
    AppConfig config;
    config.identity = AppIdentity{
        .productName = "solitaire by tarnwick",
        .version = std::string(kVersion),
        .identifier = "com.tarnwick.solitaire",
    };

    WindowConfig main;
    main.label = std::string(kMainWindowLabel);
    main.createAtStart = true;
    main.url = "index.html";
    main.title = config.identity.productName;
    main.contentSize = {.width = 800, .height = 850};
    main.resizable = false;
    // Black like the page around the board, so that from its first frame
    // until the board appears the window shows one colour (the web view
    // draws nothing of its own until the page has painted).
    main.backgroundColor = 0x000000ffU;
    // Everything else keeps the defaults of WindowConfig, which are the
    // shell's: placed by the system, decorated, visible, focused, themed
    // like the desktop.
    config.windows.push_back(std::move(main));

    // No content-security policy: documents are served as stored.
    config.security = SecurityConfig{};

    config.capabilities.push_back(Capability{
        .identifier = "default",
        .windows = {std::string(kMainWindowLabel)},
        .permissions = {
            "core:path:default", "core:event:default", "core:window:default",
            "core:webview:default", "core:app:default", "core:image:default",
            "core:resources:default", "core:menu:default", "core:tray:default",
        },
    });
    return config;
}

}  // namespace solitaire
