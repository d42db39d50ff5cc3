// Where the shell puts its window on a work area (shell_windows/window_fit.h):
// fitted in size by content_fit (tested in tests/core), then moved into the
// work area. Under Wine with no window manager a new window opens at the
// screen's corner, so the shell tests never see a window the system placed
// half off the work area; these cases do.
#include <gtest/gtest.h>

#include <string>

#include "window_fit.h"

namespace solitaire::win32 {
namespace {

constexpr LogicalSize kContent{800, 850};
constexpr SIZE kFrame{6, 25};

std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct Placement {
    const char* name;
    double scale;
    POINT asked;
    RECT work;
    RECT outer;  // expected
    double zoom;
};

class PlaceWindow : public testing::TestWithParam<Placement> {};

TEST_P(PlaceWindow, FitsThenMovesIntoTheWorkArea) {
    const Placement& c = GetParam();
    const WindowPlace placed = placeWindow(kContent, c.scale, kFrame, c.asked, c.work);
    EXPECT_EQ(text(placed.outer), text(c.outer));
    EXPECT_DOUBLE_EQ(placed.zoom, c.zoom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceWindow,
    testing::Values(
        // Room to spare: where it was asked for, full size.
        Placement{"FitsWhereAsked", 1, {100, 50}, {0, 0, 2560, 1560}, {100, 50, 906, 925}, 1},
        // Full size fits, but not where the system put it: moved up and left.
        Placement{"MovedBackFromTheBottomRight", 1, {1500, 900}, {0, 0, 1920, 1040}, {1114, 165, 1920, 1040}, 1},
        // A work area below a taskbar at the top, the window asked above it.
        Placement{"MovedBelowATopTaskbar", 1, {10, 0}, {0, 40, 1920, 1080}, {10, 40, 816, 915}, 1},
        // 1366 x 768 with a 40 px taskbar: 41 steps of 16 x 17 (697 high + 25).
        Placement{"FittedThenMovedInside", 1, {900, 200}, {0, 0, 1366, 728}, {704, 6, 1366, 728}, 41.0 / 50},
        // Too small even at half size: half size, top-left corner (its title
        // bar) inside.
        Placement{"TooSmallKeepsTheTitleBarInside", 1, {-50, -20}, {0, 0, 400, 300}, {0, 0, 406, 450}, 0.5},
        // No work area known: full size where asked.
        Placement{"UnknownWorkArea", 1.5, {-10, 5}, {0, 0, 0, 0}, {-10, 5, 1196, 1305}, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CentredIn, SplitsTheSpareRoundingDown) {
    EXPECT_EQ(text(centredIn(RECT{0, 0, 1366, 749}, DeviceSize{704, 748})), "331,0,1035,748");
    EXPECT_EQ(text(centredIn(RECT{10, 20, 110, 120}, DeviceSize{100, 100})), "10,20,110,120");
}

}  // namespace
}  // namespace solitaire::win32
