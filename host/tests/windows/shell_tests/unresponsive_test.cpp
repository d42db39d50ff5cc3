// A page that stops responding: the runtime reports it every few seconds
// for as long as it lasts (the stand-in raises its reports 50 ms apart and
// puts the program's clock ahead between them, so that the program sees
// them 5 s apart). A hang that ends is waited out, however often it was
// reported; one that lasts half a minute is given a fresh page. Neither is
// a process that ended, so neither counts against the restart budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game_run.h"
#include "paths.h"

namespace shell_tests {
namespace {

class Unresponsive : public testing::Test {
protected:
    void SetUp() override { useStandinRuntime(); }
};

std::size_t homeLoads(const GameRun& run) {
    const auto responses = run.log.responses();
    return static_cast<std::size_t>(std::count_if(responses.begin(), responses.end(), [](const Response& r) {
        return r.record.get("url") == kHome && r.record.get("status") == "200";
    }));
}

// Reports over 25 s and then none: the page came back by itself, the game
// in it goes on. The three process exits after it are all the budget
// allows: the hang took none of it.
TEST_F(Unresponsive, AHangThatEndsIsWaitedOut) {
    const GameRun run = runScript({"unresponsive 6 50 5000",
                                   "message http://solitaire.localhost/index.html "
                                   R"("{\"family\":\"app\",\"command\":\"version\"}")",
                                   "process-failed render-process-exited", "process-failed render-process-exited",
                                   "process-failed render-process-exited", "close"});
    const auto hang = run.log.ofKind("unresponsive");
    ASSERT_EQ(hang.size(), 1u) << run.describe();
    EXPECT_EQ(hang[0]["reports"], "6") << run.describe();
    EXPECT_EQ(hang[0]["navigated"], "none") << "the page was thrown away while it might still come back";
    const auto answer = run.log.find("web-message", "source", kHome);
    ASSERT_TRUE(answer) << run.describe();
    EXPECT_NE((*answer)["answer"].find("0.1.0"), std::string::npos) << (*answer)["answer"];
    EXPECT_EQ(run.log.ofKind("process-failed").size(), 3u) << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << "a hang that ended counted against the restart budget\n" << run.describe();
}

// Thirty reports within a second and a half are a short hang, however many
// they are: only its length counts.
TEST_F(Unresponsive, ManyReportsInQuickSuccessionAreStillAShortHang) {
    const GameRun run = runScript({"unresponsive 30 50", "close"});
    const auto hang = run.log.ofKind("unresponsive");
    ASSERT_EQ(hang.size(), 1u) << run.describe();
    EXPECT_EQ(hang[0]["reports"], "30") << run.describe();
    EXPECT_EQ(hang[0]["navigated"], "none") << "the page was thrown away after 1.5 s";
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

// A page that stays hung gets a fresh one once it has been reported for
// half a minute (the seventh report, 5 s apart), as often as it hangs
// again: five hangs, five fresh pages, and the program carries on.
TEST_F(Unresponsive, AHangThatLastsIsGivenAFreshPageEachTime) {
    const std::string hang = "unresponsive 30 50 5000";
    const GameRun run = runScript({hang, hang, hang, hang, hang, "close"});
    const auto hangs = run.log.ofKind("unresponsive");
    ASSERT_EQ(hangs.size(), 5u) << run.describe();
    for (const Record& each : hangs) {
        EXPECT_EQ(each["reports"], "7") << run.describe();
        EXPECT_EQ(each["navigated"], kHome) << run.describe();
    }
    EXPECT_EQ(homeLoads(run), 6u) << "the first page and one after each hang\n" << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

}  // namespace
}  // namespace shell_tests
