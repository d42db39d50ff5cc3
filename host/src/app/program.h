// The program as it ships: its compiled-in configuration, bundle, window icon
// and the window shell of its platform, put together for run(). The library
// (src/lib) knows none of these; its lifecycle tests call runWith() with
// steps of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "app_context.h"
#include "result.h"
#include "shell.h"

namespace solitaire {

// The 32 x 32 window icon compiled into the program (4096 bytes).
std::span<const std::uint8_t> windowIconRgba() noexcept;

// The shell of the platform this program was built for, and the origin its
// web view shows the pages at; the folder of that platform's shell defines
// both.
std::unique_ptr<WindowShell> makePlatformShell();
std::string_view platformPageOrigin() noexcept;

// The context this program runs with: its compiled-in configuration, its own
// bundle and icon.
Result<AppContext> buildDefaultAppContext();

// Tells the player, in a message of the platform's own, that the game
// stopped with `failure`, for the process that watched it (superviseGame):
// no window of the game is left to show it. Returns once it was read, or at
// once where nothing can be shown.
void showLostGameNotice(const AppIdentity& identity, std::string_view failure);

// Runs the program with its own configuration, bundle and platform shell
// under its watcher, and ends the process (see runWith).
[[noreturn]] void run();

// The same on a shell `makeShell` makes instead: the builds of the program
// for tests and benchmarks, whose shell takes options of theirs. Unwatched
// (`supervised` false), the game runs in the process started, for the
// benchmark that measures what the watcher costs.
[[noreturn]] void runOn(std::function<std::unique_ptr<WindowShell>()> makeShell, bool supervised = true);

}  // namespace solitaire
