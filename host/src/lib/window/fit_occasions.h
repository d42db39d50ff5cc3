// When a window of fixed content size is fitted to its screen, and when it
// is moved back inside the work area. Where the window is, is the window
// manager's and the player's: a window dragged partly past the screen's edge
// stays there. Only what decides the window's size calls for a new fit: the
// monitor it is on, that monitor's work area and scale, the desktop's text
// scale, and the frame the window manager puts around it. A window is moved
// inside its work area only when the fit itself made it another size (or at
// the first fit after it is framed, when the window manager has placed it
// for a size guessed before the frame was known): then the place it had was
// chosen for a window that no longer exists.
#pragma once

#include <cstdint>
#include <optional>

#include "geometry.h"

namespace solitaire {

// In logical pixels, as every size here.
struct ScreenRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const ScreenRect&) const = default;
};

// What the shell sees around a window at one event. Two monitors never share
// their geometry, so the monitor's rectangle also says which one it is.
struct FitSurroundings {
    ScreenRect monitor;
    ScreenRect workArea;
    double scale = 1;
    double textScale = 1;
    // The window manager's frame, once it has framed the window.
    std::optional<LogicalSize> frame;

    bool operator==(const FitSurroundings&) const = default;
};

class FitOccasions {
public:
    // Whether the window is to be fitted for `now`: the first time, and
    // whenever something in it differs from the last fit's. A move on the
    // same monitor changes nothing here.
    bool fitDue(const FitSurroundings& now);

    // What the fit due for `now` gave: the content size, and whether the
    // whole window fits the work area at it.
    void fitted(LogicalSize content, bool fits);

    // Whether the window, whose content is `current` now, is to be moved
    // inside its work area: once after a fit asked for it, as soon as the
    // window is framed and has the size that fit gave it (the window
    // manager applies a new size a configuration later).
    bool placementDue(LogicalSize current);

private:
    std::optional<FitSurroundings> last_;
    std::optional<LogicalSize> content_;
    // Whether a framed fit has been made (the first one places the window).
    bool framedFit_ = false;
    bool placing_ = false;
};

}  // namespace solitaire
