// Start-up and lifecycle of the program: build the application context on a
// thread of its own, hand it to the window shell, and run until the player
// closes the window.
#pragma once

#include <functional>

#include "app_context.h"
#include "context_thread.h"
#include "result.h"
#include "shell.h"

namespace solitaire {

// The steps of start-up, injectable so that each one can be made to fail.
struct RunSteps {
    std::function<AppBuilder()> makeBuilder = makeAppBuilder;
    std::function<bool(const ThreadOptions&, const std::function<void()>&)> runThread = runOnNewThread;
    std::function<Result<AppContext>()> buildContext;
    std::function<Result<int>(AppBuilder, AppContext)> runShell;
};

// Runs the program with `steps` and ends the process: with the event loop's
// exit code after the last window has closed, or with status 101 after a
// fatal start-up failure.
[[noreturn]] void runWith(RunSteps steps);

}  // namespace solitaire
