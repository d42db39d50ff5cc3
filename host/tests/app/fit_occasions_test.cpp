// When the game's window is fitted anew and when it is moved back inside the
// work area: never for a move the player or the window manager made, only
// for what changes the window's size.
#include <gtest/gtest.h>

#include "fit_occasions.h"

namespace solitaire {
namespace {

constexpr LogicalSize kFull{800, 850};
constexpr LogicalSize kSmaller{688, 731};

// A 1920 x 1200 monitor with a work area the size of the screen, framed by
// metacity's 37-pixel title bar.
FitSurroundings framed() {
    return FitSurroundings{.monitor = {0, 0, 1920, 1200},
                           .workArea = {0, 0, 1920, 1200},
                           .scale = 1,
                           .textScale = 1,
                           .frame = LogicalSize{0, 37}};
}

FitSurroundings unframed() {
    FitSurroundings s = framed();
    s.frame.reset();
    return s;
}

// The window opens as the shell sees it: fitted before it is shown, then
// framed by the window manager.
FitOccasions opened() {
    FitOccasions occasions;
    EXPECT_TRUE(occasions.fitDue(unframed()));
    occasions.fitted(kFull, true);
    EXPECT_FALSE(occasions.placementDue(kFull));
    EXPECT_TRUE(occasions.fitDue(framed()));
    occasions.fitted(kFull, true);
    EXPECT_TRUE(occasions.placementDue(kFull));
    return occasions;
}

TEST(FitOccasionsTest, OpeningFitsOnceFramedAndPlacesOnce) {
    FitOccasions occasions = opened();
    // Every later configuration with nothing changed (the player dragging
    // the window anywhere on the monitor) leaves it alone.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(occasions.fitDue(framed()));
        EXPECT_FALSE(occasions.placementDue(kFull));
    }
}

TEST(FitOccasionsTest, ConfigurationsBeforeTheFrameChangeNothing) {
    FitOccasions occasions;
    EXPECT_TRUE(occasions.fitDue(unframed()));
    occasions.fitted(kFull, true);
    EXPECT_FALSE(occasions.fitDue(unframed()));
    EXPECT_FALSE(occasions.placementDue(kFull));
}

struct Change {
    const char* name;
    void (*apply)(FitSurroundings&);
};

class FitOccasionsChangeTest : public ::testing::TestWithParam<Change> {};

TEST_P(FitOccasionsChangeTest, RefitsOnceAndPlacesOnlyWhenTheSizeChanged) {
    FitOccasions occasions = opened();
    FitSurroundings now = framed();
    GetParam().apply(now);
    EXPECT_TRUE(occasions.fitDue(now));
    occasions.fitted(kFull, true);
    // The same size: the window stays where it was put.
    EXPECT_FALSE(occasions.placementDue(kFull));
    EXPECT_FALSE(occasions.fitDue(now));

    GetParam().apply(now);
    EXPECT_TRUE(occasions.fitDue(now));
    occasions.fitted(kSmaller, true);
    // Until the window manager has applied the new size, the window is
    // still the old one, whose place says nothing.
    EXPECT_FALSE(occasions.placementDue(kFull));
    EXPECT_TRUE(occasions.placementDue(kSmaller));
    EXPECT_FALSE(occasions.placementDue(kSmaller));
}

INSTANTIATE_TEST_SUITE_P(
    Surroundings, FitOccasionsChangeTest,
    ::testing::Values(
        Change{"OtherMonitor", [](FitSurroundings& s) { s.monitor.x += s.monitor.width; s.workArea.x = s.monitor.x; }},
        Change{"MonitorResized", [](FitSurroundings& s) { s.monitor.height -= 100; }},
        Change{"WorkArea", [](FitSurroundings& s) { s.workArea.height -= 48; }},
        Change{"Scale", [](FitSurroundings& s) { s.scale += 1; }},
        Change{"TextScale", [](FitSurroundings& s) { s.textScale += 0.25; }},
        Change{"Frame", [](FitSurroundings& s) { s.frame->height += 1; }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(FitOccasionsTest, AWindowThatCannotFitKeepsItsPlace) {
    FitOccasions occasions = opened();
    FitSurroundings tiny = framed();
    tiny.workArea = {0, 0, 320, 240};
    EXPECT_TRUE(occasions.fitDue(tiny));
    occasions.fitted({400, 425}, false);
    EXPECT_FALSE(occasions.placementDue({400, 425}));
}

TEST(FitOccasionsTest, APlacementWaitingForItsSizeIsDroppedWhenTheWindowCannotFit) {
    FitOccasions occasions = opened();
    FitSurroundings now = framed();
    now.textScale = 1.5;
    EXPECT_TRUE(occasions.fitDue(now));
    occasions.fitted(kSmaller, true);
    now.workArea = {0, 0, 320, 240};
    EXPECT_TRUE(occasions.fitDue(now));
    occasions.fitted(kSmaller, false);
    EXPECT_FALSE(occasions.placementDue(kSmaller));
}

}  // namespace
}  // namespace solitaire
