// The host's diagnostics. By default they go nowhere: the shipped program has
// no console and keeps no log file. A test (or a developer tool) attaches a
// sink to see them.
//
// Building a message costs time on the request path, so callers that format
// should ask `logEnabled()` first, or pass a callable that builds the text:
//
//   logDebug([&] { return "Asset `" + path + "` not found"; });
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <string_view>

namespace solitaire {

enum class LogLevel { Trace, Debug, Info, Warn, Error };

std::string_view logLevelName(LogLevel level) noexcept;

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Installs `sink` (an empty function detaches) and returns the previous one.
// Meant to be called at start-up or from a test, not while other threads log.
LogSink setLogSink(LogSink sink);

// True when a sink is attached.
bool logEnabled() noexcept;

// Sends one message to the sink, if there is one.
void logMessage(LogLevel level, std::string_view message);

// Calls `build` only when a sink is attached.
template <class Build>
    requires std::invocable<Build>
void logMessage(LogLevel level, Build&& build) {
    if (logEnabled()) logMessage(level, std::string_view(std::string(build())));
}

template <class M>
void logDebug(M&& message) { logMessage(LogLevel::Debug, std::forward<M>(message)); }
template <class M>
void logInfo(M&& message) { logMessage(LogLevel::Info, std::forward<M>(message)); }
template <class M>
void logWarn(M&& message) { logMessage(LogLevel::Warn, std::forward<M>(message)); }
template <class M>
void logError(M&& message) { logMessage(LogLevel::Error, std::forward<M>(message)); }

// Attaches a sink for the lifetime of the object and restores the previous
// one afterwards; for tests.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink sink) : previous_(setLogSink(std::move(sink))) {}
    ~ScopedLogSink() { setLogSink(std::move(previous_)); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink previous_;
};

}  // namespace solitaire
