#include "run.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "fatal.h"
#include "log.h"
#include "process_exit.h"

namespace solitaire {
namespace {

// Ends the process once the shell has returned. By then the windows are gone
// and the web view's helper processes reaped, but threads of the toolkit and
// the web engine live on in this process (the engine's collector and IPC
// threads among them), and nothing stops them. std::exit would run the
// static destructors and exit handlers of every library under them, racing
// whatever they still touch; this program has nothing of its own to tear
// down or flush but the standard streams.
[[noreturn]] void endProcess(int status) {
    std::fflush(nullptr);
    exitImmediately(status);
}

}  // namespace

void runWith(RunSteps steps) {
    AppBuilder builder = steps.makeBuilder();

    // The thread only builds the context and hands it back through its slot;
    // the join orders its write before the read below.
    std::optional<Result<AppContext>> built;
    const auto body = [&] {
        try {
            built.emplace(steps.buildContext());
        } catch (const std::exception& error) {
            built.emplace(fail(std::string("exception: ") + error.what()));
        } catch (...) {
            built.emplace(fail("unknown exception"));
        }
    };
    const ThreadOptions options{.stackBytes = kContextThreadStackBytes, .name = kContextThreadName};
    if (!steps.runThread(options, body)) fatalError("unable to create thread with 8MiB stack");

    if (!built || !*built) {
        const std::string reason = built ? built->error().message : "the thread did not finish";
        // No window exists yet and none may appear: end here, at once.
        fatalAbort("the generated application context failed during creation: " + reason);
    }
    logDebug("application context built");

    Result<int> exitCode = steps.runShell(std::move(builder), std::move(**built));
    if (!exitCode) fatalError("error while running the application: " + exitCode.error().message);
    endProcess(*exitCode);
}

}  // namespace solitaire
