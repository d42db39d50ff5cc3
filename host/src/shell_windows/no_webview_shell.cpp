// The Windows shell as far as this build goes: the web view (WebView2) and
// its SDK are missing from it, so the shell fails before any window opens, and
// start-up ends the way every failure before the event loop does.
#include "program.h"

namespace solitaire {
namespace {

class NoWebViewShell final : public WindowShell {
public:
    Result<int> run(AppBuilder, AppContext) override { return fail("no web view on this build"); }
};

}  // namespace

std::unique_ptr<WindowShell> makePlatformShell() { return std::make_unique<NoWebViewShell>(); }

}  // namespace solitaire
