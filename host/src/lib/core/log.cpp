#include "log.h"

#include <atomic>
#include <utility>

namespace solitaire {
namespace {

LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}

// Read on every diagnostic; an atomic keeps the check cheap and well defined
// even if a tool installs its sink after worker threads exist.
std::atomic<bool> sinkAttached{false};

}  // namespace

std::string_view logLevelName(LogLevel level) noexcept {
    switch (level) {
        case LogLevel::Trace: return "trace";
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "unknown";
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::exchange(sinkSlot(), std::move(sink));
    sinkAttached.store(static_cast<bool>(sinkSlot()), std::memory_order_release);
    return previous;
}

bool logEnabled() noexcept { return sinkAttached.load(std::memory_order_acquire); }

void logMessage(LogLevel level, std::string_view message) {
    if (!logEnabled()) return;
    sinkSlot()(level, message);
}

}  // namespace solitaire
