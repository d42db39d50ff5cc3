// The program's own start-up steps, apart from the library's run.cpp so that
// tests of the lifecycle link without a window shell or the generated bundle.
#include "program.h"

#include <utility>

#include "app_bundle.h"
#include "run.h"
#include "supervision.h"

namespace solitaire {

Result<AppContext> buildDefaultAppContext() {
    return buildAppContext(makeAppConfig(), appBundle(), windowIconRgba(), platformPageOrigin());
}

void run() { runOn(makePlatformShell); }

void runOn(std::function<std::unique_ptr<WindowShell>()> makeShell, bool supervised) {
    // First of all, before the toolkit or any thread of the program's own:
    // the watcher stays here and only the game returns. The split itself
    // came before the libraries' constructors where the program's main()
    // registers it (SOLITAIRE_SPLIT_OFF_GAME_AT_START); elsewhere it is made
    // here.
    if (supervised) {
        superviseGame([](std::string_view failure) { showLostGameNotice(makeAppConfig().identity, failure); });
    }
    runWith(RunSteps{
        .makeBuilder = makeAppBuilder,
        .runThread = runOnNewThread,
        .buildContext = buildDefaultAppContext,
        .runShell =
            [&makeShell](AppBuilder builder, AppContext context) {
                return makeShell()->run(std::move(builder), std::move(context));
            },
    });
}

}  // namespace solitaire
