// How large a window of fixed content size is drawn on a screen that may be
// too small for it. The game's page is laid out for exactly its content size
// (800 x 850 CSS pixels); on a screen where that window would run past the
// work area, the window's content is made smaller in the same proportion and
// the web view is zoomed out by the same factor, so the page keeps its layout
// and only gets smaller. Where the window fits, nothing changes.
#pragma once

#include "geometry.h"

namespace solitaire {

// The smallest zoom the page is drawn at. Below half size the cards' corner
// indices are a few pixels high and the covered cards' strips too thin to
// aim at; a work area that small (under about 470 logical pixels high) is
// not a screen anyone plays on, so there the window keeps half size and may
// run past the work area, as the full size did before.
inline constexpr double kMinimumContentZoom = 0.5;

// `Size` is the unit the screen is measured in, and the content with it:
// device pixels on Windows, logical pixels under GTK, where `scale` below is
// then the text scale alone.
template <class Size>
struct ContentFit {
    // The content area (the web view).
    Size content;
    // The web view's zoom: content size / (configured size x scale). The page
    // sees content / (scale x zoom) = the configured size in CSS pixels.
    double zoom = 1;
    // False when even the smallest zoom leaves the window larger than the space.
    bool fits = true;
};

// The content of a window whose configured content size is `size` (logical
// pixels), on a screen with `scale` of its pixels per logical pixel (the
// display's scale, times the text scale where the web view applies one),
// whose decorations add `frame` around it, in a work area of `space`: the
// full size where the whole window fits, else the largest content in the
// configured proportion that does. Smaller sizes are
// whole multiples of the proportion's smallest step (16 x 17 for 800 x 850),
// so the page's viewport comes out at exactly the configured size. A space
// that is not known (zero) leaves the full size.
template <class Size>
ContentFit<Size> fitContent(LogicalSize size, double scale, Size frame, Size space);

// The largest content in the configured proportion inside `area`, larger or
// smaller than the full size (a maximised window's client area), never below
// the smallest zoom.
template <class Size>
ContentFit<Size> fillArea(LogicalSize size, double scale, Size area);

extern template ContentFit<DeviceSize> fitContent(LogicalSize, double, DeviceSize, DeviceSize);
extern template ContentFit<LogicalSize> fitContent(LogicalSize, double, LogicalSize, LogicalSize);
extern template ContentFit<DeviceSize> fillArea(LogicalSize, double, DeviceSize);
extern template ContentFit<LogicalSize> fillArea(LogicalSize, double, LogicalSize);

}  // namespace solitaire
