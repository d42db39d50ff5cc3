// The Windows program's entry (GUI subsystem: no console of its own). It
// starts the way the Linux game does: the program's configuration, bundle and
// window icon, built on the context thread, handed to the platform's shell.
// runWith ends the process itself.
#include <windows.h>

#include <utility>

#include "app_bundle.h"
#include "program.h"
#include "run.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace solitaire;
    runWith(RunSteps{
        .makeBuilder = makeAppBuilder,
        .runThread = runOnNewThread,
        .buildContext = [] { return buildAppContext(makeAppConfig(), appBundle(), windowIconRgba()); },
        .runShell =
            [](AppBuilder builder, AppContext context) {
                return makePlatformShell()->run(std::move(builder), std::move(context));
            },
    });
}
