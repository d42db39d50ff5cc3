/*
 * Turns a configured content size into a window rectangle and a web view zoom. Windows is asked
 * for the frame and the work area by separate helpers, while the placing itself is plain
 * arithmetic on its arguments and fitContent's answer.
 */
#include "window_fit.h"

#include <algorithm>

namespace solitaire::win32 {

double dpiScale(UINT dpi) { return static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI; }

SIZE frameOf(DWORD style, DWORD exStyle, UINT dpi) {
    RECT rect{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// A null monitor or a failed query gives an empty rectangle, which placeWindow takes as no area to
// move the window into.
RECT workAreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return RECT{};
    return info.rcWork;
}

WindowPlace placeWindow(LogicalSize size, double scale, SIZE frame, POINT topLeft, const RECT& work) {
    const ContentFit<DeviceSize> fit = fitContent(size, scale, DeviceSize{frame.cx, frame.cy},
                                                  DeviceSize{work.right - work.left, work.bottom - work.top});
    const auto width = static_cast<LONG>(fit.content.width + frame.cx);
    const auto height = static_cast<LONG>(fit.content.height + frame.cy);
    POINT at = topLeft;
    if (work.right > work.left && work.bottom > work.top) {
        // The outer max lets the left and top edges win. With a work area from 0 to 1040 and a
        // height of 1100, a top of 50 becomes -60, then 0.
        at.x = std::max(work.left, std::min(at.x, work.right - width));
        at.y = std::max(work.top, std::min(at.y, work.bottom - height));
    }
    return WindowPlace{.outer = RECT{at.x, at.y, at.x + width, at.y + height}, .zoom = fit.zoom};
}

RECT centredIn(const RECT& area, DeviceSize content) {
    const auto left = static_cast<LONG>(area.left + (area.right - area.left - content.width) / 2);
    const auto top = static_cast<LONG>(area.top + (area.bottom - area.top - content.height) / 2);
    return RECT{left, top, left + static_cast<LONG>(content.width), top + static_cast<LONG>(content.height)};
}

}  // namespace solitaire::win32
