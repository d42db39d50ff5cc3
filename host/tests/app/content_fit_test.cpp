// The game's window on screens too small for 800 x 850: the content shrinks
// in proportion until the window fits its work area, and the zoom that goes
// with it keeps the page's viewport at exactly 800 x 850 CSS pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "content_fit.h"

namespace solitaire {
namespace {

constexpr LogicalSize kGame{800, 850};

struct FitCase {
    const char* name;
    double scale;
    DeviceSize frame;
    DeviceSize space;
    DeviceSize content;
    double zoom;
    bool fits;
};

class FitContentTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitContentTest, ShrinksOnlyWhatDoesNotFit) {
    const FitCase& c = GetParam();
    const ContentFit<DeviceSize> fit = fitContent(kGame, c.scale, c.frame, c.space);
    EXPECT_EQ(fit.content.width, c.content.width);
    EXPECT_EQ(fit.content.height, c.content.height);
    EXPECT_NEAR(fit.zoom, c.zoom, 1e-9);
    EXPECT_EQ(fit.fits, c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FitContentTest,
    ::testing::Values(
        // Where the window fits, it is exactly as configured, at any scale.
        FitCase{"Fits1920x1200", 1, {0, 37}, {1920, 1200}, {800, 850}, 1, true},
        FitCase{"FitsExactly", 1, {10, 50}, {810, 900}, {800, 850}, 1, true},
        FitCase{"Fits2560x1600At150", 1.5, {16, 45}, {2560, 1560}, {1200, 1275}, 1, true},
        FitCase{"FitsAt125Rounded", 1.25, {0, 0}, {1000, 1063}, {1000, 1063}, 1, true},
        // A work area that is not known leaves the full size.
        FitCase{"UnknownWorkArea", 1, {0, 37}, {0, 0}, {800, 850}, 1, true},
        // One pixel short is enough to shrink, by one step of 16 x 17.
        FitCase{"OnePixelShort", 1, {0, 0}, {800, 849}, {784, 833}, 0.98, true},
        FitCase{"Laptop1366x768", 1, {0, 37}, {1366, 768}, {688, 731}, 0.86, true},
        FitCase{"NarrowNotShort", 1, {0, 0}, {700, 1000}, {688, 731}, 0.86, true},
        // 1920 x 1080 with a 48-pixel taskbar at 125 % and 150 %: 1.25 x 50 is
        // 62.5 steps, so the full size has no whole step and 58 of them fit.
        FitCase{"Full HD At125", 1.25, {16, 39}, {1920, 1032}, {928, 986}, 58 / 62.5, true},
        FitCase{"Full HD At150", 1.5, {18, 45}, {1920, 1032}, {928, 986}, 58 / 75.0, true},
        // Half size is the least: a smaller screen gets a window that runs past it.
        FitCase{"HalfSizeJustFits", 1, {0, 0}, {400, 425}, {400, 425}, 0.5, true},
        FitCase{"TooSmall", 1, {0, 37}, {320, 240}, {400, 425}, 0.5, false},
        FitCase{"TooSmallAt150", 1.5, {0, 0}, {320, 240}, {608, 646}, 38 / 75.0, false}),
    [](const auto& param_info) {
        std::string name = param_info.param.name;
        std::erase(name, ' ');
        return name;
    });

// Whatever the screen, the page sees exactly 800 x 850 CSS pixels: content /
// (scale x zoom), with the content in whole device pixels.
TEST(FitContent, KeepsThePagesViewportAtEveryScaleAndSpace) {
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
        for (std::int64_t height = 300; height <= 3000; height += 7) {
            const DeviceSize space{height * 2, height};
            const ContentFit<DeviceSize> fit = fitContent(kGame, scale, {16, 40}, space);
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", space height " << height);
            ASSERT_LE(fit.zoom, 1.0);
            ASSERT_GE(fit.zoom, kMinimumContentZoom);
            if (fit.zoom < 1) {
                EXPECT_NEAR(fit.content.width / (scale * fit.zoom), 800, 1e-6);
                EXPECT_NEAR(fit.content.height / (scale * fit.zoom), 850, 1e-6);
            }
            if (fit.fits) {
                EXPECT_LE(fit.content.height + 40, height);
            }
        }
    }
}

// A maximised window: the largest 800 x 850 layout inside its client area,
// larger than the configured size where there is room.
TEST(FillArea, GrowsOrShrinksToTheArea) {
    const ContentFit<DeviceSize> wide = fillArea(kGame, 1, DeviceSize{1920, 1050});
    EXPECT_EQ(wide.content.width, 976);
    EXPECT_EQ(wide.content.height, 1037);
    EXPECT_NEAR(wide.zoom, 1.22, 1e-9);
    EXPECT_TRUE(wide.fits);

    const ContentFit<DeviceSize> laptop = fillArea(kGame, 1.5, DeviceSize{2880, 1700});
    EXPECT_EQ(laptop.content.height, 1700 / 17 * 17);
    EXPECT_NEAR(laptop.content.height / (1.5 * laptop.zoom), 850, 1e-6);

    const ContentFit<DeviceSize> tiny = fillArea(kGame, 1, DeviceSize{100, 100});
    EXPECT_EQ(tiny.content.width, 400);
    EXPECT_FALSE(tiny.fits);
}

}  // namespace
}  // namespace solitaire
