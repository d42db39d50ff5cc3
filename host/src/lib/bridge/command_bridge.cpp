#include "command_bridge.h"

#include "capabilities.h"
#include "json_text.h"

namespace solitaire {
namespace {

std::string jsonSize(const DeviceSize& size) {
    return "{\"width\":" + std::to_string(size.width) + ",\"height\":" +
           std::to_string(size.height) + "}";
}

std::string jsonPosition(const DevicePosition& position) {
    return "{\"x\":" + std::to_string(position.x) + ",\"y\":" + std::to_string(position.y) + "}";
}

std::string jsonMonitor(const std::optional<MonitorInfo>& monitor) {
    if (!monitor) return "null";
    return "{\"name\":" + jsonString(monitor->name) + ",\"position\":" +
           jsonPosition(monitor->position) + ",\"size\":" + jsonSize(monitor->size) +
           ",\"scaleFactor\":" + jsonNumber(monitor->scaleFactor) + "}";
}

std::string jsonStrings(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& item : items) {
        if (out.size() > 1) out += ",";
        out += jsonString(item);
    }
    return out + "]";
}

bool contains(const MonitorInfo& monitor, double x, double y) {
    return x >= static_cast<double>(monitor.position.x) &&
           y >= static_cast<double>(monitor.position.y) &&
           x < static_cast<double>(monitor.position.x + monitor.size.width) &&
           y < static_cast<double>(monitor.position.y + monitor.size.height);
}

Failure<Error> notSupported(const CommandRequest& request) {
    return fail("command " + commandName(request.family, request.command) +
                " is not supported by this shell");
}

}  // namespace

Result<std::string> CommandBridge::handle(const CommandRequest& request) {
    const CommandCall call{request.windowLabel, request.origin, request.family, request.command};
    if (auto allowed = context_.capabilities.check(call); !allowed) return fail(allowed.error());

    if (request.family == "app") return app(request);
    if (request.family == "window") return window(request);
    if (request.family == "webview") return webview(request);
    return notSupported(request);
}

Result<std::string> CommandBridge::app(const CommandRequest& request) {
    const std::string& command = request.command;
    if (command == "version") return jsonString(context_.package.version);
    if (command == "name") return jsonString(context_.package.name);
    if (command == "shell_version") return jsonString(kShellVersion);
    if (command == "identifier") return jsonString(context_.config.identity.identifier);
    // The program does not know how it was packaged.
    if (command == "bundle_type") return std::string("null");
    // No application event is ever raised here, so a listener has nothing to
    // wait for; registering and removing one succeed and do nothing.
    if (command == "register_listener" || command == "remove_listener") return std::string("null");
    if (command == "supports_multiple_windows") return std::string("true");
    return notSupported(request);
}

Result<std::string> CommandBridge::window(const CommandRequest& request) {
    const std::string& command = request.command;
    if (command == "get_all_windows") return jsonStrings(shell_.windowLabels());
    if (command == "available_monitors") {
        std::string out = "[";
        for (const MonitorInfo& monitor : shell_.monitors()) {
            if (out.size() > 1) out += ",";
            out += jsonMonitor(monitor);
        }
        return out + "]";
    }
    if (command == "primary_monitor") return jsonMonitor(shell_.primaryMonitor());
    if (command == "monitor_from_point") {
        const auto x = request.numbers.find("x");
        const auto y = request.numbers.find("y");
        if (x == request.numbers.end() || y == request.numbers.end()) {
            return fail("command window.monitor_from_point needs numbers x and y");
        }
        for (const MonitorInfo& monitor : shell_.monitors()) {
            if (contains(monitor, x->second, y->second)) return jsonMonitor(monitor);
        }
        return std::string("null");
    }
    if (command == "cursor_position") {
        const auto position = shell_.cursorPosition();
        if (!position) return fail("the cursor position is not available");
        return jsonPosition(*position);
    }
    if (command == "internal_toggle_maximize") {
        if (auto toggled = shell_.toggleMaximize(request.windowLabel); !toggled) {
            return fail(toggled.error());
        }
        return std::string("null");
    }

    const std::optional<WindowState> state = shell_.windowState(request.windowLabel);
    if (!state) return fail("window `" + request.windowLabel + "` no longer exists");
    if (command == "title") return jsonString(state->title);
    if (command == "scale_factor") return jsonNumber(state->scaleFactor);
    if (command == "inner_position") return jsonPosition(state->innerPosition);
    if (command == "outer_position") return jsonPosition(state->outerPosition);
    if (command == "inner_size") return jsonSize(state->innerSize);
    if (command == "outer_size") return jsonSize(state->outerSize);
    if (command == "is_fullscreen") return jsonBool(state->fullscreen);
    if (command == "is_minimized") return jsonBool(state->minimized);
    if (command == "is_maximized") return jsonBool(state->maximized);
    if (command == "is_focused") return jsonBool(state->focused);
    if (command == "is_decorated") return jsonBool(state->decorated);
    if (command == "is_resizable") return jsonBool(state->resizable);
    if (command == "is_maximizable") return jsonBool(state->maximizable);
    if (command == "is_minimizable") return jsonBool(state->minimizable);
    if (command == "is_closable") return jsonBool(state->closable);
    if (command == "is_visible") return jsonBool(state->visible);
    if (command == "is_enabled") return jsonBool(state->enabled);
    if (command == "is_always_on_top") return jsonBool(state->alwaysOnTop);
    if (command == "current_monitor") return jsonMonitor(state->currentMonitor);
    if (command == "theme") {
        if (!state->theme) return std::string("null");
        return jsonString(*state->theme == WindowTheme::Dark ? "dark" : "light");
    }
    // activity_name and scene_identifier belong to mobile platforms.
    return notSupported(request);
}

Result<std::string> CommandBridge::webview(const CommandRequest& request) {
    const std::string& command = request.command;
    // One web view per window, labelled like its window.
    if (command == "get_all_webviews") return jsonStrings(shell_.windowLabels());
    if (command == "webview_position" || command == "webview_size") {
        const std::optional<WebviewState> state = shell_.webviewState(request.windowLabel);
        if (!state) return fail("web view `" + request.windowLabel + "` no longer exists");
        return command == "webview_size" ? jsonSize(state->size) : jsonPosition(state->position);
    }
    // internal_toggle_devtools: this program ships without developer tools.
    return notSupported(request);
}

}  // namespace solitaire
