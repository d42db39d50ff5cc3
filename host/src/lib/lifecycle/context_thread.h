// The one short-lived thread that builds the application context. Its stack
// is fixed at 8 MiB rather than left to the platform's default, which differs
// between systems and is far smaller on some.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace solitaire {

inline constexpr std::size_t kContextThreadStackBytes = 0x800000;
// Thread names are cut at 15 characters on Linux; this one fits.
inline constexpr std::string_view kContextThreadName = "gen-app-context";

struct ThreadOptions {
    std::size_t stackBytes = 0;
    std::string_view name;
};

// Runs `body` on a new thread with the given stack size and name and waits
// until it has ended. False, without running `body`, when the thread could
// not be started. `body` must not throw.
bool runOnNewThread(const ThreadOptions& options, const std::function<void()>& body);

}  // namespace solitaire
