// What the game's watcher does with each way the game can end: pass a
// normal end or a told give-up through, end as asked by a passed-on signal,
// and tell the player about anything else.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "supervision.h"

namespace solitaire {
namespace {

using Kind = GameEndAnswer::Kind;

// Linux's numbers, which the watcher sees; written out, since the library
// (and so this test) is also built for Windows, whose <csignal> lacks them.
constexpr int kTrap = 5;
constexpr int kKill = 9;

struct EndCase {
    const char* name;
    GameEnd end;
    Kind kind;
    int value;
    // Part of the failure told, for Tell.
    std::string told;
};

class GameEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(GameEndTest, Answers) {
    const EndCase& c = GetParam();
    const GameEndAnswer answer = answerGameEnd(c.end);
    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.value, c.value);
    if (c.kind == Kind::Tell) {
        EXPECT_NE(answer.failure.find(c.told), std::string::npos) << answer.failure;
    } else {
        EXPECT_EQ(answer.failure, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GameEndTest,
    ::testing::Values(
        EndCase{"WindowClosed", GameEnd{.exitStatus = 0}, Kind::Exit, 0, ""},
        // The game showed its own notice before it gave up.
        EndCase{"GaveUpAndTold", GameEnd{.exitStatus = 101}, Kind::Exit, 101, ""},
        EndCase{"OtherStatus", GameEnd{.exitStatus = 1}, Kind::Tell, 101, "ended unexpectedly with status 1"},
        // WebKit's launcher: a fatal GLib error is a breakpoint trap.
        EndCase{"EngineLaunchTrap", GameEnd{.signal = kTrap, .signalName = "Trace/breakpoint trap"}, Kind::Tell, 101,
                "(signal 5, Trace/breakpoint trap)"},
        EndCase{"KilledFromOutside", GameEnd{.signal = kKill, .signalName = "Killed"}, Kind::Tell, 101, "signal 9"},
        EndCase{"LogoutPassedOn", GameEnd{.signal = SIGTERM, .passedOnSignal = SIGTERM}, Kind::Raise, SIGTERM, ""},
        // A signal was passed on, but another one ended the game.
        EndCase{"CrashAfterPassedOn", GameEnd{.signal = SIGSEGV, .passedOnSignal = SIGTERM}, Kind::Tell, 101,
                "signal 11"}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace solitaire
