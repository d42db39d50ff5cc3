#include "content_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace solitaire {
namespace {

std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// The whole pixels of a length in either unit (the logical sizes GTK gives
// are whole already).
std::int64_t whole(std::int64_t length) { return length; }
std::int64_t whole(double length) { return static_cast<std::int64_t>(std::floor(length)); }

template <class Size>
Size sizeOf(std::int64_t width, std::int64_t height) {
    using Length = decltype(Size::width);
    return Size{static_cast<Length>(width), static_cast<Length>(height)};
}

// The configured size as whole logical pixels and its proportion's smallest
// step: 800 x 850 is 50 steps of 16 x 17.
struct Steps {
    std::int64_t width;
    std::int64_t height;
    std::int64_t count;  // steps in the full size
};

Steps stepsOf(LogicalSize size) {
    const std::int64_t width = rounded(size.width);
    const std::int64_t height = rounded(size.height);
    const std::int64_t count = std::gcd(width, height);
    if (width <= 0 || height <= 0 || count == 0) return {0, 0, 0};
    return {width / count, height / count, count};
}

template <class Size>
ContentFit<Size> withSteps(const Steps& steps, double scale, std::int64_t n) {
    return ContentFit<Size>{
        .content = sizeOf<Size>(steps.width * n, steps.height * n),
        .zoom = static_cast<double>(n) / (static_cast<double>(steps.count) * scale),
    };
}

}  // namespace

template <class Size>
ContentFit<Size> fillArea(LogicalSize size, double scale, Size area) {
    const Steps steps = stepsOf(size);
    if (steps.count == 0 || !(scale > 0)) return ContentFit<Size>{.content = {}, .zoom = 1, .fits = false};
    const std::int64_t within = std::min(std::max<std::int64_t>(whole(area.width), 0) / steps.width,
                                         std::max<std::int64_t>(whole(area.height), 0) / steps.height);
    // The fewest steps whose zoom is still at least the smallest allowed.
    const auto fewest = static_cast<std::int64_t>(
        std::ceil(kMinimumContentZoom * static_cast<double>(steps.count) * scale - 1e-9));
    ContentFit<Size> fit = withSteps<Size>(steps, scale, std::max(within, fewest));
    fit.fits = within >= fewest;
    return fit;
}

template <class Size>
ContentFit<Size> fitContent(LogicalSize size, double scale, Size frame, Size space) {
    const ContentFit<Size> full{.content = sizeOf<Size>(rounded(size.width * scale), rounded(size.height * scale)),
                                .zoom = 1};
    if (space.width <= 0 || space.height <= 0) return full;
    const Size room{space.width - frame.width, space.height - frame.height};
    if (full.content.width <= room.width && full.content.height <= room.height) return full;
    ContentFit<Size> smaller = fillArea(size, scale, room);
    // The whole steps below a full size that was rounded (scale 1.25: 1000 x
    // 1062.5) can reach 1 without the full size fitting; never zoom in here.
    if (smaller.zoom >= 1) return ContentFit<Size>{.content = full.content, .zoom = 1, .fits = false};
    return smaller;
}

template ContentFit<DeviceSize> fitContent(LogicalSize, double, DeviceSize, DeviceSize);
template ContentFit<LogicalSize> fitContent(LogicalSize, double, LogicalSize, LogicalSize);
template ContentFit<DeviceSize> fillArea(LogicalSize, double, DeviceSize);
template ContentFit<LogicalSize> fillArea(LogicalSize, double, LogicalSize);

}  // namespace solitaire
