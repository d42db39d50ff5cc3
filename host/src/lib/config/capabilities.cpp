#include "capabilities.h"

#include <algorithm>
#include <array>

namespace solitaire {
namespace {

using namespace std::string_view_literals;

constexpr std::array kAppCommands{
    "version"sv, "name"sv, "shell_version"sv, "identifier"sv, "bundle_type"sv,
    "register_listener"sv, "remove_listener"sv, "supports_multiple_windows"sv,
};
constexpr std::array kEventCommands{"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};
constexpr std::array kImageCommands{"new"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};
constexpr std::array kMenuCommands{
    "new"sv, "append"sv, "prepend"sv, "insert"sv, "remove"sv, "remove_at"sv,
    "items"sv, "get"sv, "popup"sv, "create_default"sv, "set_as_app_menu"sv,
    "set_as_window_menu"sv, "set_as_help_menu_for_nsapp"sv,
    "set_as_windows_menu_for_nsapp"sv, "text"sv, "set_text"sv, "is_enabled"sv,
    "set_enabled"sv, "set_accelerator"sv, "is_checked"sv, "set_checked"sv, "set_icon"sv,
};
constexpr std::array kPathCommands{
    "resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
    "dirname"sv, "extname"sv, "basename"sv, "is_absolute"sv,
};
constexpr std::array kResourcesCommands{"close"sv};
constexpr std::array kTrayCommands{
    "new"sv, "get_by_id"sv, "remove_by_id"sv, "set_icon"sv, "set_menu"sv,
    "set_tooltip"sv, "set_title"sv, "set_visible"sv, "set_temp_dir_path"sv,
    "set_icon_as_template"sv, "set_icon_with_as_template"sv, "set_show_menu_on_left_click"sv,
};
constexpr std::array kWebviewCommands{
    "get_all_webviews"sv, "webview_position"sv, "webview_size"sv, "internal_toggle_devtools"sv,
};
// Queries only, apart from toggling maximize: nothing here retitles, moves,
// resizes, shows or hides a window.
constexpr std::array kWindowCommands{
    "get_all_windows"sv, "scale_factor"sv, "inner_position"sv, "outer_position"sv,
    "inner_size"sv, "outer_size"sv, "is_fullscreen"sv, "is_minimized"sv,
    "is_maximized"sv, "is_focused"sv, "is_decorated"sv, "is_resizable"sv,
    "is_maximizable"sv, "is_minimizable"sv, "is_closable"sv, "is_visible"sv,
    "is_enabled"sv, "title"sv, "current_monitor"sv, "primary_monitor"sv,
    "monitor_from_point"sv, "available_monitors"sv, "cursor_position"sv, "theme"sv,
    "is_always_on_top"sv, "internal_toggle_maximize"sv, "activity_name"sv,
    "scene_identifier"sv,
};

struct NamedSet {
    std::string_view name;
    PermissionSet set;
};

const std::array kDefaultSets{
    NamedSet{"core:app:default", {"app", kAppCommands}},
    NamedSet{"core:event:default", {"event", kEventCommands}},
    NamedSet{"core:image:default", {"image", kImageCommands}},
    NamedSet{"core:menu:default", {"menu", kMenuCommands}},
    NamedSet{"core:path:default", {"path", kPathCommands}},
    NamedSet{"core:resources:default", {"resources", kResourcesCommands}},
    NamedSet{"core:tray:default", {"tray", kTrayCommands}},
    NamedSet{"core:webview:default", {"webview", kWebviewCommands}},
    NamedSet{"core:window:default", {"window", kWindowCommands}},
};

}  // namespace

const PermissionSet* findPermissionSet(std::string_view name) noexcept {
    for (const auto& entry : kDefaultSets) {
        if (entry.name == name) return &entry.set;
    }
    return nullptr;
}

std::string commandName(std::string_view family, std::string_view command) {
    std::string name;
    name.reserve(family.size() + 1 + command.size());
    name.append(family).append(".").append(command);
    return name;
}

Result<CapabilityTable> CapabilityTable::resolve(std::span<const Capability> capabilities,
                                                 std::string appOrigin) {
    CapabilityTable table;
    table.appOrigin_ = std::move(appOrigin);
    for (const Capability& capability : capabilities) {
        if (capability.windows.empty()) {
            return fail("capability `" + capability.identifier + "` names no window");
        }
        Grant grant;
        grant.windows = capability.windows;
        for (const std::string& permission : capability.permissions) {
            const PermissionSet* set = findPermissionSet(permission);
            if (set == nullptr) {
                return fail("capability `" + capability.identifier +
                            "` grants unknown permission set `" + permission + "`");
            }
            for (std::string_view command : set->commands) {
                grant.commands.insert(commandName(set->family, command));
            }
        }
        table.grants_.push_back(std::move(grant));
    }
    return table;
}

bool CapabilityTable::grantsWindow(const Grant& grant, std::string_view label) const {
    return std::ranges::find(grant.windows, label) != grant.windows.end();
}

Result<void> CapabilityTable::check(const CommandCall& call) const {
    const std::string name = commandName(call.family, call.command);
    if (call.origin != appOrigin_) {
        return fail("command " + name + " refused: origin `" + std::string(call.origin) +
                    "` is not the application's own");
    }
    bool windowKnown = false;
    for (const Grant& grant : grants_) {
        if (!grantsWindow(grant, call.windowLabel)) continue;
        windowKnown = true;
        if (grant.commands.contains(name)) return {};
    }
    if (!windowKnown) {
        return fail("command " + name + " refused: no capability applies to window `" +
                    std::string(call.windowLabel) + "`");
    }
    return fail("command " + name + " refused: not allowed for window `" +
                std::string(call.windowLabel) + "`");
}

std::size_t CapabilityTable::commandCount(std::string_view windowLabel) const {
    std::set<std::string, std::less<>> all;
    for (const Grant& grant : grants_) {
        if (grantsWindow(grant, windowLabel)) all.insert(grant.commands.begin(), grant.commands.end());
    }
    return all.size();
}

}  // namespace solitaire
