#include "supervision.h"

#include "fatal.h"

namespace solitaire {

GameEndAnswer answerGameEnd(const GameEnd& end) {
    using Kind = GameEndAnswer::Kind;
    if (end.exitStatus) {
        const int status = *end.exitStatus;
        if (status == 0 || status == kFatalExitStatus) return {.kind = Kind::Exit, .value = status};
        return {.kind = Kind::Tell,
                .value = kFatalExitStatus,
                .failure = "the game's process ended unexpectedly with status " + std::to_string(status)};
    }
    const int signal = end.signal.value_or(0);
    if (signal != 0 && signal == end.passedOnSignal) return {.kind = Kind::Raise, .value = signal};
    std::string failure = "the game's process ended unexpectedly (signal " + std::to_string(signal);
    if (!end.signalName.empty()) failure += ", " + end.signalName;
    failure += ")";
    return {.kind = Kind::Tell, .value = kFatalExitStatus, .failure = std::move(failure)};
}

}  // namespace solitaire
