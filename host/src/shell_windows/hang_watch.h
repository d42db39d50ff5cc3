// When a page that stopped responding is given up on. The web view reports
// RENDER_PROCESS_UNRESPONSIVE "every few seconds until the renderer process
// has become responsive again" (WebView2.idl, COREWEBVIEW2_PROCESS_FAILED_KIND),
// and a busy machine can make a healthy page late for a while: a single
// report, or a short run of them, is no reason to throw the game away.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace solitaire::win32 {

// A hang is acted on once its reports have come without a pause for this
// long: half a minute is longer than a loaded machine keeps a page busy,
// and short enough that a player is not left looking at a frozen board.
inline constexpr std::chrono::seconds kHangTime{30};
// Or once this many reports came in a row. At the runtime's pace of one
// report every few seconds, that is about the same half minute; counting
// them as well lets a runtime that reports faster (the test runtime does)
// reach the decision without the wait.
inline constexpr std::size_t kHangReports = 10;
// A pause longer than this between two reports means the page answered in
// between: the next report starts a new hang. Several report intervals, so
// a late report does not split one hang in two.
inline constexpr std::chrono::seconds kHangReportGap{15};

class HangWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Counts an unresponsive report at `now`: true when the hang it belongs
    // to has lasted long enough to act on (the watch then starts afresh).
    bool report(Clock::time_point now);
    // The page was loaded anew: whatever hung is gone.
    void reset() noexcept;

private:
    std::optional<Clock::time_point> first_;
    std::optional<Clock::time_point> last_;
    std::size_t reports_ = 0;
};

}  // namespace solitaire::win32
