// How often the page's engine may fail under the program before it gives up.
// The web view runs the page in a process of its own; when that process ends
// while the window stays (killed, out of memory, an engine bug), the shell
// loads the page afresh so the player is never left with a blank window.
// A page that takes its process down again and again would loop for ever
// that way, so only a few restarts are allowed within a span of time.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace solitaire {

// The web view's process may be restarted this many times within the span;
// one more end within it ends the program.
inline constexpr std::size_t kWebProcessRestarts = 3;
inline constexpr std::chrono::seconds kWebProcessRestartSpan{60};

class RestartBudget {
public:
    using Clock = std::chrono::steady_clock;

    RestartBudget(std::size_t restarts = kWebProcessRestarts,
                  Clock::duration span = kWebProcessRestartSpan)
        : restarts_(restarts), span_(span) {}

    // Counts an end of the process at `now`: true when a restart is still
    // allowed, false when more than the allowed restarts fall within the
    // span that ends at `now`.
    bool allowRestart(Clock::time_point now);

    // Why the program ends once no restart is left: how many ends within
    // what span, and `lastReason`, how the last one came about.
    std::string exhaustedMessage(std::string_view lastReason) const;

    std::size_t restarts() const noexcept { return restarts_; }
    Clock::duration span() const noexcept { return span_; }

private:
    std::size_t restarts_;
    Clock::duration span_;
    // Times of the ends within the span, oldest first; never more than
    // restarts_ + 1 of them.
    std::deque<Clock::time_point> ends_;
};

}  // namespace solitaire
