#include "shell_failures.h"

#include "fatal.h"
#include "log.h"

namespace solitaire {

void ShellFailures::endWithFailure(std::string_view message) {
    reportFatal(message);
    if (failureStatus_) return;
    failureStatus_ = kFatalExitStatus;
    failureMessage_ = std::string(message);
    endLoopAfterFailure();
}

bool ShellFailures::reloadAfterLoss(std::string_view what) {
    if (!restarts_.allowRestart(now_())) {
        endWithFailure(restarts_.exhaustedMessage(what));
        return false;
    }
    logWarn([&] { return "the web view's process ended (" + std::string(what) + "); loading the page afresh"; });
    return true;
}

}  // namespace solitaire
