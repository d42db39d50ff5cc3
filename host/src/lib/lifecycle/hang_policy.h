// When a page that stopped answering is given up on, in every shell. Each
// web view says in its own way that its page is not answering: WebView2
// raises RENDER_PROCESS_UNRESPONSIVE "every few seconds until the renderer
// process has become responsive again" (WebView2.idl,
// COREWEBVIEW2_PROCESS_FAILED_KIND); WebKitGTK turns the view's
// is-web-process-responsive false once the page has left an input event
// unanswered for 3 s, and true again when it answers, and the GTK shell
// looks again every few seconds while it stays false. Both shells count
// those sightings here. A busy machine can make a healthy page late for a
// while, so a single sighting, or a short run of them, is no reason to throw
// the game away: only the time the page has stayed unanswering counts, never
// how often a runtime happens to say so.
#pragma once

#include <chrono>
#include <optional>

namespace solitaire {

// A hang is acted on once it has lasted this long: half a minute is longer
// than a loaded machine keeps a page busy, and short enough that a player
// is not left looking at a frozen board.
inline constexpr std::chrono::seconds kHangTime{30};
// A pause longer than this between two sightings means the page answered
// in between: the next sighting starts a new hang. Several of WebView2's
// report intervals, so that a late report does not split one hang in two.
inline constexpr std::chrono::seconds kHangSightingGap{15};

class HangPolicy {
public:
    using Clock = std::chrono::steady_clock;

    // Counts a sighting of the page not answering at `now`: true when the
    // hang it belongs to has lasted kHangTime (the policy then starts
    // afresh, for the fresh page the shell loads).
    bool sighted(Clock::time_point now);
    // The page answered, or was loaded anew: whatever hung is over.
    void reset() noexcept;

private:
    std::optional<Clock::time_point> first_;
    std::optional<Clock::time_point> last_;
};

}  // namespace solitaire
