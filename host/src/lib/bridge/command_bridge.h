// The page-to-host command bridge, apart from any platform: a call names a
// command family and a command; it is answered only when the capability
// table grants it to the calling window and origin, and then only if this
// shell supports it. Answers are JSON text; refusals are errors that say why.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_config.h"
#include "app_context.h"
#include "geometry.h"
#include "result.h"
#include "solitaire_version.h"

namespace solitaire {

// The shell's own version, answered by app.shell_version: the shell ships
// with the program, so it is the program's.
inline constexpr std::string_view kShellVersion = kVersion;

struct CommandRequest {
    // Label of the window whose page sent the call, and that page's origin.
    std::string windowLabel;
    std::string origin;
    std::string family;
    std::string command;
    // Numeric arguments by name (monitor_from_point takes "x" and "y").
    std::map<std::string, double, std::less<>> numbers;
};

struct WindowState {
    std::string title;
    DevicePosition innerPosition;
    DevicePosition outerPosition;
    DeviceSize innerSize;
    DeviceSize outerSize;
    double scaleFactor = 1;
    bool fullscreen = false;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    bool decorated = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool visible = true;
    bool enabled = true;
    bool alwaysOnTop = false;
    // Nothing when the window follows the system.
    std::optional<WindowTheme> theme;
    std::optional<MonitorInfo> currentMonitor;
};

struct WebviewState {
    // Position of the web view inside its window, and its size.
    DevicePosition position;
    DeviceSize size;
};

// What a backend reports about its windows; the bridge asks it afresh for
// every call.
class ShellQueries {
public:
    virtual ~ShellQueries() = default;
    virtual std::vector<std::string> windowLabels() const = 0;
    virtual std::optional<WindowState> windowState(std::string_view label) const = 0;
    virtual std::optional<WebviewState> webviewState(std::string_view label) const = 0;
    virtual std::vector<MonitorInfo> monitors() const = 0;
    virtual std::optional<MonitorInfo> primaryMonitor() const = 0;
    virtual std::optional<DevicePosition> cursorPosition() const = 0;
    virtual Result<void> toggleMaximize(std::string_view label) = 0;
};

class CommandBridge {
public:
    CommandBridge(const AppContext& context, ShellQueries& shell)
        : context_(context), shell_(shell) {}

    // Checks `request` against the capability table and answers it: JSON
    // text on success, an error saying why the call was refused or failed.
    Result<std::string> handle(const CommandRequest& request);

private:
    Result<std::string> app(const CommandRequest& request);
    Result<std::string> window(const CommandRequest& request);
    Result<std::string> webview(const CommandRequest& request);

    const AppContext& context_;
    ShellQueries& shell_;
};

}  // namespace solitaire
