#include "content_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace solitaire {
namespace {

std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::llround(value)); }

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

ContentFit withSteps(const Steps& steps, double scale, std::int64_t n) {
    return ContentFit{
        .content = {steps.width * n, steps.height * n},
        .zoom = static_cast<double>(n) / (static_cast<double>(steps.count) * scale),
    };
}

}  // namespace

ContentFit fillArea(LogicalSize size, double scale, PhysicalSize area) {
    const Steps steps = stepsOf(size);
    if (steps.count == 0 || !(scale > 0)) return ContentFit{.content = {0, 0}, .zoom = 1, .fits = false};
    const std::int64_t within = std::min(std::max<std::int64_t>(area.width, 0) / steps.width,
                                         std::max<std::int64_t>(area.height, 0) / steps.height);
    // The fewest steps whose zoom is still at least the smallest allowed.
    const auto fewest = static_cast<std::int64_t>(
        std::ceil(kMinimumContentZoom * static_cast<double>(steps.count) * scale - 1e-9));
    ContentFit fit = withSteps(steps, scale, std::max(within, fewest));
    fit.fits = within >= fewest;
    return fit;
}

ContentFit fitContent(LogicalSize size, double scale, PhysicalSize frame, PhysicalSize space) {
    const ContentFit full{.content = {rounded(size.width * scale), rounded(size.height * scale)}, .zoom = 1};
    if (space.width <= 0 || space.height <= 0) return full;
    const PhysicalSize room{space.width - frame.width, space.height - frame.height};
    if (full.content.width <= room.width && full.content.height <= room.height) return full;
    ContentFit smaller = fillArea(size, scale, room);
    // The whole steps below a full size that was rounded (scale 1.25: 1000 x
    // 1062.5) can reach 1 without the full size fitting; never zoom in here.
    if (smaller.zoom >= 1) return ContentFit{.content = full.content, .zoom = 1, .fits = false};
    return smaller;
}

}  // namespace solitaire
