// Fatal start-up failures: a message on standard error and the process ends
// with status 101. The shipped program has no console, so the message is for
// whoever runs it from a terminal or a test.
#pragma once

#include <string_view>

namespace solitaire {

inline constexpr int kFatalExitStatus = 101;

// Writes `message` as one line to standard error, as the fatal errors below
// do, for a failure that ends the program by another way.
void reportFatal(std::string_view message) noexcept;

// Writes `message` as one line to standard error, flushes the standard
// streams and exits with status 101, running no exit handlers or static
// destructors (other threads may still be running).
[[noreturn]] void fatalError(std::string_view message);

// Like fatalError, but without flushing standard output: for a failure on
// the way to a state that must not be touched any further.
[[noreturn]] void fatalAbort(std::string_view message);

}  // namespace solitaire
