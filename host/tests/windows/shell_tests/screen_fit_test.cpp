// The game's window where 800 x 850 at the display's scale does not simply
// fit: on screens too small for it, at a text size above 100 %, and
// maximised. Whatever the window's size, the page keeps its 800 x 850 CSS
// pixel layout: the web view's bounds over (rasterization scale x zoom) is
// exactly that. Each run is a CTest entry of its own, on a virtual X screen
// of the size the entry gives (CMakeLists.txt), where Wine's work area is
// the whole screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "game_run.h"
#include "paths.h"
#include "window_record.h"

namespace shell_tests {
namespace {

// 800 x 850 is 50 steps of 16 x 17; smaller and larger layouts are whole steps.
constexpr long kStepWidth = 16;
constexpr long kStepHeight = 17;
constexpr double kSteps = 50;

GameRun runAt(DWORD dpi, std::vector<std::string> script) {
    setDisplayDpi(dpi);
    useStandinRuntime();
    return runScript(std::move(script));
}

// The "window" record a script command logged.
std::optional<Record> windowAfter(const GameRun& run, std::string_view command) {
    for (const Record& record : run.log.during(command)) {
        if (record.kind() == "window") return record;
    }
    return std::nullopt;
}

Box clientOf(const Record& window) {
    return Box{0, 0, std::stol(window["client-width"]), std::stol(window["client-height"])};
}

// What the page lays itself out for: the web view's bounds in CSS pixels.
void expectPageOf800x850(const Record& window) {
    const Box bounds = boxField(window, "webview-bounds");
    const double cssPixel = numberField(window, "rasterization-scale") * numberField(window, "zoom");
    EXPECT_DOUBLE_EQ(bounds.width() / cssPixel, 800) << window["webview-bounds"] << " zoom " << window["zoom"];
    EXPECT_DOUBLE_EQ(bounds.height() / cssPixel, 850) << window["webview-bounds"] << " zoom " << window["zoom"];
}

// A window made smaller than 800 x 850 at its scale to fit the work area:
// inside it, its client area the largest whole number of steps that fits,
// the web view filling it at the zoom of that many steps.
void expectFittedToWorkArea(const Record& window) {
    const Box outer = boxField(window, "window-rect");
    const Box work = boxField(window, "work-area");
    const Box client = clientOf(window);
    EXPECT_TRUE(outer.inside(work)) << testing::PrintToString(outer) << " in " << testing::PrintToString(work);
    ASSERT_EQ(client.width() % kStepWidth, 0) << client.width();
    ASSERT_EQ(client.height() % kStepHeight, 0) << client.height();
    const long steps = client.width() / kStepWidth;
    EXPECT_EQ(client.height() / kStepHeight, steps);
    const double scale = numberField(window, "rasterization-scale");
    EXPECT_LT(steps, kSteps * scale) << "the screen was large enough: nothing was fitted";
    // One step more would have run past the work area.
    const Box frame{0, 0, outer.width() - client.width(), outer.height() - client.height()};
    EXPECT_TRUE(client.width() + kStepWidth + frame.width() > work.width() ||
                client.height() + kStepHeight + frame.height() > work.height())
        << "steps " << steps << " in " << testing::PrintToString(work);
    EXPECT_DOUBLE_EQ(numberField(window, "zoom"), static_cast<double>(steps) / (kSteps * scale));
    EXPECT_EQ(boxField(window, "webview-bounds"), client);
    expectPageOf800x850(window);
}

struct SmallScreen {
    const char* name;
    DWORD dpi;
};

class OnASmallScreen : public testing::TestWithParam<SmallScreen> {};

TEST_P(OnASmallScreen, TheWindowIsFittedToTheWorkAreaBeforeItShows) {
    const GameRun run = runAt(GetParam().dpi, {"window", "close"});
    const auto window = windowAfter(run, "window");
    ASSERT_TRUE(window) << run.describe();
    EXPECT_EQ((*window)["dpi"], std::to_string(GetParam().dpi));
    expectFittedToWorkArea(*window);
    // Fitted when first sized, not after: the web view was never given the full size.
    for (const Record& call : run.log.calls("ICoreWebView2Controller::SetBoundsAndZoomFactor")) {
        EXPECT_EQ(call.argument(0), "0,0," + (*window)["client-width"] + "," + (*window)["client-height"]);
    }
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(Windows, OnASmallScreen,
                         testing::Values(SmallScreen{"Screen1366x768At96Dpi", 96},
                                         SmallScreen{"Screen1920x1080At144Dpi", 144}),
                         [](const auto& test) { return std::string(test.param.name); });

// The runtime reports a text size of 150 % at 96 DPI once the page is up,
// the way it may correct a first 1.0.
TEST(TextScale, TheWindowGrowsSoThePageKeepsItsSize) {
    const GameRun run = runAt(96, {"rasterization-scale 1.5", "close"});
    const auto window = windowAfter(run, "rasterization-scale 1.5");
    ASSERT_TRUE(window) << run.describe();
    EXPECT_EQ((*window)["client-width"], "1200");
    EXPECT_EQ((*window)["client-height"], "1275");
    EXPECT_EQ((*window)["zoom"], "1");
    EXPECT_EQ(boxField(*window, "webview-bounds"), clientOf(*window));
    EXPECT_TRUE(boxField(*window, "window-rect").inside(boxField(*window, "work-area"))) << run.describe();
    expectPageOf800x850(*window);
}

TEST(TextScale, OnASmallScreenTheGrownWindowIsFitted) {
    const GameRun run = runAt(96, {"rasterization-scale 1.5", "close"});
    const auto window = windowAfter(run, "rasterization-scale 1.5");
    ASSERT_TRUE(window) << run.describe();
    EXPECT_EQ((*window)["rasterization-scale"], "1.5");
    expectFittedToWorkArea(*window);
}

// Maximised: the window covers the work area, and the web view is the
// largest layout of whole steps in its client area, centred.
void expectLargestLayoutCentred(const Record& window) {
    EXPECT_EQ(window["maximised"], "1");
    EXPECT_EQ(boxField(window, "window-rect"), boxField(window, "work-area"));
    const Box client = clientOf(window);
    const long steps = std::min(client.width() / kStepWidth, client.height() / kStepHeight);
    const long left = (client.width() - steps * kStepWidth) / 2;
    const long top = (client.height() - steps * kStepHeight) / 2;
    EXPECT_EQ(boxField(window, "webview-bounds"),
              (Box{left, top, left + steps * kStepWidth, top + steps * kStepHeight}));
    EXPECT_DOUBLE_EQ(numberField(window, "zoom"),
                     static_cast<double>(steps) / (kSteps * numberField(window, "rasterization-scale")));
    expectPageOf800x850(window);
}

TEST(Maximise, TheLargestLayoutFillsTheWorkAreaAndRestoringGoesBack) {
    const GameRun run = runAt(96, {"window", "maximise", "restore", "close"});
    const auto before = windowAfter(run, "window");
    const auto maximised = windowAfter(run, "maximise");
    const auto restored = windowAfter(run, "restore");
    ASSERT_TRUE(before && maximised && restored) << run.describe();
    expectLargestLayoutCentred(*maximised);
    EXPECT_EQ((*restored)["maximised"], "0");
    for (const char* key : {"window-rect", "client-width", "client-height", "webview-bounds", "zoom"}) {
        EXPECT_EQ((*restored)[key], (*before)[key]) << key;
    }
}

// The text size changes while the window is maximised: the maximised
// layout follows at once, the window's size when it is restored.
TEST(Maximise, ATextSizeChangedMeanwhileHoldsOnRestore) {
    const GameRun run = runAt(96, {"maximise", "rasterization-scale 1.5", "restore", "close"});
    const auto maximised = windowAfter(run, "rasterization-scale 1.5");
    const auto restored = windowAfter(run, "restore");
    ASSERT_TRUE(maximised && restored) << run.describe();
    expectLargestLayoutCentred(*maximised);
    EXPECT_EQ((*restored)["maximised"], "0");
    EXPECT_EQ((*restored)["rasterization-scale"], "1.5");
    EXPECT_TRUE(boxField(*restored, "window-rect").inside(boxField(*restored, "work-area"))) << run.describe();
    EXPECT_EQ(boxField(*restored, "webview-bounds"), clientOf(*restored));
    expectPageOf800x850(*restored);
}

// Minimised, the page keeps its layout: no 0 x 0 bounds to lay out for.
TEST(Minimise, TheWebViewKeepsItsBounds) {
    const GameRun run = runAt(96, {"window", "minimise", "restore", "close"});
    const auto before = windowAfter(run, "window");
    const auto minimised = windowAfter(run, "minimise");
    const auto restored = windowAfter(run, "restore");
    ASSERT_TRUE(before && minimised && restored) << run.describe();
    EXPECT_EQ((*minimised)["webview-bounds"], (*before)["webview-bounds"]);
    EXPECT_EQ((*minimised)["zoom"], (*before)["zoom"]);
    EXPECT_EQ((*restored)["webview-bounds"], (*before)["webview-bounds"]);
}

// Minimised, the web view is hidden, so the page stops drawing (its
// animations among it) until the window is restored; also after a second
// minimise, and from maximised.
TEST(Minimise, TheWebViewIsHiddenUntilRestored) {
    const GameRun run = runAt(96, {"minimise", "restore", "maximise", "minimise", "restore", "close"});
    const struct {
        const char* command;
        const char* visible;
    } steps[] = {{"minimise", "0"}, {"restore", "1"}, {"maximise", "1"}};
    for (const auto& step : steps) {
        const auto window = windowAfter(run, step.command);
        ASSERT_TRUE(window) << step.command << "\n" << run.describe();
        EXPECT_EQ((*window)["webview-visible"], step.visible) << "after the first " << step.command;
    }
    // The second minimise and restore, from maximised.
    std::vector<std::string> visible;
    for (const Record& window : run.log.ofKind("window")) visible.push_back(window["webview-visible"]);
    EXPECT_EQ(visible, (std::vector<std::string>{"0", "1", "1", "0", "1"})) << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

}  // namespace
}  // namespace shell_tests
