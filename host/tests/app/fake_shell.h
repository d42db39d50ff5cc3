// A stand-in for a platform shell behind the command bridge: one window
// "main", two monitors, and a count of the one command that changes anything.
#pragma once

#include <string>
#include <vector>

#include "command_bridge.h"

namespace solitaire::test {

class FakeShell : public ShellQueries {
public:
    std::vector<std::string> windowLabels() const override { return {"main"}; }
    std::optional<WindowState> windowState(std::string_view label) const override {
        if (label != "main" || closed) return std::nullopt;
        WindowState state;
        state.title = "solitaire \"by\" tarnwick";
        state.innerSize = {1200, 1275};
        state.scaleFactor = 1.5;
        state.resizable = false;
        return state;
    }
    std::optional<WebviewState> webviewState(std::string_view) const override {
        return WebviewState{{0, 0}, {800, 850}};
    }
    std::vector<MonitorInfo> monitors() const override {
        return {{"left", {0, 0}, {1920, 1080}, 1}, {"right", {1920, 0}, {2560, 1440}, 2}};
    }
    std::optional<MonitorInfo> primaryMonitor() const override { return monitors().front(); }
    std::optional<DevicePosition> cursorPosition() const override { return DevicePosition{5, 6}; }
    Result<void> toggleMaximize(std::string_view) override {
        ++maximizeToggles;
        return {};
    }

    bool closed = false;
    int maximizeToggles = 0;
};

}  // namespace solitaire::test
