#include "fatal.h"

#include <cstdio>

#include "process_exit.h"

namespace solitaire {

void reportFatal(std::string_view message) noexcept {
    std::fprintf(stderr, "solitaire: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

void fatalError(std::string_view message) {
    reportFatal(message);
    // Also called from inside the window loop, where threads of the toolkit
    // and the web engine still run: exit handlers and static destructors
    // would race them, so the standard streams are flushed and that is all.
    std::fflush(nullptr);
    exitImmediately(kFatalExitStatus);
}

void fatalAbort(std::string_view message) {
    reportFatal(message);
    exitImmediately(kFatalExitStatus);
}

}  // namespace solitaire
