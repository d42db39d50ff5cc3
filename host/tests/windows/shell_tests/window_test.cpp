// The game's window at a display scale: its client area keeps the logical
// size 800 x 850 (scaled by the DPI) at zoom 1, the player cannot resize it
// but may maximise it, and the web view fills it. Each scale runs as a CTest
// entry of its own, on a virtual screen large enough for the window (Wine's
// null display is only 1024 x 768), in a Wine prefix whose DPI the test sets
// before the game starts.
#include <gtest/gtest.h>

#include <string>

#include "game_run.h"
#include "paths.h"
#include "window_record.h"

namespace shell_tests {
namespace {

struct Scale {
    const char* name;
    DWORD dpi;
    int width;
    int height;
};

class GameWindow : public testing::TestWithParam<Scale> {};

TEST_P(GameWindow, KeepsItsLogicalSizeAndCannotBeResized) {
    const Scale scale = GetParam();
    setDisplayDpi(scale.dpi);
    useStandinRuntime();
    const GameRun run = runScript({"window", "close"});
    const auto windows = run.log.ofKind("window");
    ASSERT_EQ(windows.size(), 1u) << run.describe();
    const Record& window = windows[0];
    EXPECT_EQ(window["dpi"], std::to_string(scale.dpi));
    EXPECT_EQ(window["client-width"], std::to_string(scale.width));
    EXPECT_EQ(window["client-height"], std::to_string(scale.height));
    EXPECT_EQ(window["thickframe"], "0");
    EXPECT_EQ(window["maximizebox"], "1");
    EXPECT_EQ(window["minimizebox"], "1");
    EXPECT_EQ(window["title"], "solitaire by tarnwick");
    EXPECT_EQ(window["webview-bounds"], "0,0," + std::to_string(scale.width) + "," + std::to_string(scale.height));
    EXPECT_EQ(window["webview-visible"], "1");
    EXPECT_EQ(window["zoom"], "1");
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(Windows, GameWindow,
                         testing::Values(Scale{"Dpi96", 96, 800, 850}, Scale{"Dpi144", 144, 1200, 1275}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace shell_tests
