#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace solitaire {
namespace {

void writeLine(std::string_view message) {
    std::fprintf(stderr, "solitaire: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

}  // namespace

void fatalError(std::string_view message) {
    writeLine(message);
    std::exit(kFatalExitStatus);
}

void fatalAbort(std::string_view message) {
    writeLine(message);
    std::_Exit(kFatalExitStatus);
}

}  // namespace solitaire
