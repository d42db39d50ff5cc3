// The program's configuration, compiled in: identity, the one main window,
// the security setting the asset server consults, and the capabilities the
// page is granted. Nothing of it is read from a file, the command line or the
// environment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capabilities.h"
#include "geometry.h"

namespace solitaire {

struct AppIdentity {
    std::string productName;
    std::string version;
    // Reverse-domain name; the shell derives per-user data locations from it.
    std::string identifier;
};

enum class WindowTheme { Light, Dark };

// Settings of the web view inside a window. Those left empty keep the shell's
// default.
struct WebViewConfig {
    bool nativeDragDrop = true;
    bool privateMode = false;
    bool zoomHotkeys = false;
    bool browserExtensions = false;
    // Whether the application scheme is reached over a secure transport.
    bool secureSchemeTransport = false;
    bool javascript = true;
    bool autofill = true;
    std::optional<bool> developerTools;
    std::optional<bool> backgroundThrottling;
    std::optional<std::string> userAgent;
    std::optional<std::string> proxyUrl;
    std::optional<std::string> extraBrowserArguments;
    std::optional<std::string> dataDirectory;
};

struct WindowConfig {
    std::string label;
    bool createAtStart = true;
    // Page to open, relative to the application scheme's root.
    std::string url;
    std::string title;
    LogicalSize contentSize;
    std::optional<LogicalPosition> position;
    bool center = false;
    std::optional<LogicalSize> minSize;
    std::optional<LogicalSize> maxSize;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focusOnCreate = true;
    bool focusable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool alwaysOnTop = false;
    bool alwaysOnBottom = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    bool shadow = true;
    std::optional<WindowTheme> theme;
    // 0xRRGGBBAA.
    std::optional<unsigned> backgroundColor;
    WebViewConfig webview;
};

struct SecurityConfig {
    // Sent as a header with every HTML document when set.
    std::optional<std::string> contentSecurityPolicy;
};

struct AppConfig {
    AppIdentity identity;
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    std::vector<Capability> capabilities;
};

// The configuration this program ships with.
AppConfig makeAppConfig();

}  // namespace solitaire
