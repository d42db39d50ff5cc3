// Sizes and positions on the screen, named by their unit. Device pixels are
// the display's own: what Win32 reports to a per-monitor aware program, and
// what the bridge tells the page. Logical pixels are device pixels over the
// display's scale: the configured window sizes, and every size GTK gives
// (a GDK_SCALE of 2 draws one logical pixel as two device pixels).
#pragma once

#include <cstdint>
#include <string>

namespace solitaire {

struct DeviceSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const DeviceSize&) const = default;
};

struct DevicePosition {
    std::int64_t x = 0;
    std::int64_t y = 0;

    bool operator==(const DevicePosition&) const = default;
};

// Not always whole: a configuration may ask for a fraction.
struct LogicalSize {
    double width = 0;
    double height = 0;

    bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;

    bool operator==(const LogicalPosition&) const = default;
};

struct MonitorInfo {
    std::string name;
    DevicePosition position;
    DeviceSize size;
    // Device pixels per logical pixel.
    double scaleFactor = 1;
};

}  // namespace solitaire
