// What the page may ask of the window shell. A capability names the windows
// it applies to and the permission sets it grants; resolved, the table is a
// set of (family, command) pairs per window label, and every call of the
// page-to-host bridge is checked against it before anything runs.
#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace solitaire {

struct Capability {
    std::string identifier;
    // Window labels the capability applies to, compared exactly: no wildcards.
    std::vector<std::string> windows;
    // Permission sets such as "core:window:default".
    std::vector<std::string> permissions;
};

// The commands a built-in permission set allows, all of one family.
struct PermissionSet {
    std::string_view family;
    std::span<const std::string_view> commands;
};

// The shell's built-in default permission set of that name, or nothing.
const PermissionSet* findPermissionSet(std::string_view name) noexcept;

// One call of the bridge as the shell saw it: which window's page sent it,
// from which origin, and what it asks for.
struct CommandCall {
    std::string_view windowLabel;
    std::string_view origin;
    std::string_view family;
    std::string_view command;
};

class CapabilityTable {
public:
    // Resolves `capabilities` into the table. Calls are accepted only from
    // `appOrigin`, the application's own pages. Fails on an unknown
    // permission set or a capability that names no window.
    static Result<CapabilityTable> resolve(std::span<const Capability> capabilities,
                                           std::string appOrigin);

    // Success when a capability of `call.windowLabel` grants the command and
    // the call came from the application's origin; otherwise an error that
    // says why it was refused.
    Result<void> check(const CommandCall& call) const;

    // Distinct (family, command) pairs granted to `windowLabel`.
    std::size_t commandCount(std::string_view windowLabel) const;
    const std::string& appOrigin() const noexcept { return appOrigin_; }

private:
    struct Grant {
        std::vector<std::string> windows;
        // "family.command" of every granted command.
        std::set<std::string, std::less<>> commands;
    };

    bool grantsWindow(const Grant& grant, std::string_view label) const;

    std::string appOrigin_;
    std::vector<Grant> grants_;
};

// "family.command", as refusals and replies name a command.
std::string commandName(std::string_view family, std::string_view command);

}  // namespace solitaire
