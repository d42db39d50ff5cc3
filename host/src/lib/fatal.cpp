#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace solitaire {

void reportFatal(std::string_view message) noexcept {
    std::fprintf(stderr, "solitaire: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

void fatalError(std::string_view message) {
    reportFatal(message);
    std::exit(kFatalExitStatus);
}

void fatalAbort(std::string_view message) {
    reportFatal(message);
    std::_Exit(kFatalExitStatus);
}

}  // namespace solitaire
