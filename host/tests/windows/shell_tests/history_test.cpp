// Back and forward (mouse buttons 4 and 5, which no setting turns off) are
// refused: after the page was loaded afresh, "back" is the lost game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game_run.h"
#include "paths.h"

namespace shell_tests {
namespace {

TEST(BackForward, HistoryNavigationsAreRefusedNewOnesAtTheGamesOriginAreNot) {
    useStandinRuntime();
    const std::string home = kHome;
    const GameRun run =
        runScript({"process-failed render-process-exited", "back-navigate " + home, "navigate " + home, "close"});
    const auto back = run.log.find("navigation-starting", "back-or-forward", "1");
    ASSERT_TRUE(back) << run.describe();
    EXPECT_EQ((*back)["url"], home);
    EXPECT_EQ((*back)["cancel"], "1") << "back went to the page before the reload\n" << run.describe();
    const auto during = run.log.during("navigate " + home);
    const auto fresh = std::find_if(during.begin(), during.end(),
                                    [](const Record& r) { return r.kind() == "navigation-starting"; });
    ASSERT_NE(fresh, during.end()) << run.describe();
    EXPECT_EQ((*fresh)["cancel"], "0") << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

}  // namespace
}  // namespace shell_tests
