// The windows a shell has made, found by label. A shell's own window type
// holds the toolkit's handles beside the configuration; it gives
// `WindowConfig config` and `bool open() const` (false once the toolkit has
// destroyed the window). Closed windows stay listed, since callbacks may
// still hold them, but the bridge never sees them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app_config.h"
#include "result.h"

namespace solitaire {

template <class Window>
class WindowRegistry {
public:
    // A new window for `config`, listed from now on, its handles for the
    // shell to fill; refused, saying why, where the configuration cannot
    // make a window the bridge and the pages can tell apart.
    Result<Window*> add(const WindowConfig& config) {
        if (config.label.empty()) return fail("a window needs a label");
        if (find(config.label) != nullptr) return fail("a window labelled `" + config.label + "` already exists");
        if (config.url.empty()) return fail("window `" + config.label + "` has no page to open");
        auto window = std::make_unique<Window>();
        window->config = config;
        windows_.push_back(std::move(window));
        return windows_.back().get();
    }

    // The open window labelled `label`, or nullptr.
    Window* find(std::string_view label) const {
        for (const auto& window : windows_) {
            if (window->open() && window->config.label == label) return window.get();
        }
        return nullptr;
    }

    // The labels of the open windows, in the order they were made.
    std::vector<std::string> labels() const {
        std::vector<std::string> labels;
        for (const auto& window : windows_) {
            if (window->open()) labels.push_back(window->config.label);
        }
        return labels;
    }

    // Every window made, open or not, in that order.
    auto begin() const { return windows_.begin(); }
    auto end() const { return windows_.end(); }
    bool empty() const noexcept { return windows_.empty(); }
    const std::unique_ptr<Window>& front() const { return windows_.front(); }

    void clear() noexcept { windows_.clear(); }

private:
    std::vector<std::unique_ptr<Window>> windows_;
};

}  // namespace solitaire
