// How a shell ends once its window is up: the first failure is the one the
// program ends with and tells, and a lost page is loaded afresh until the
// restart budget, counted by the shell's clock, is spent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell_failures.h"

namespace solitaire {
namespace {

using namespace std::chrono_literals;

// A shell without a loop: it counts how often it was asked to end one.
class LooplessShell : public ShellFailures {
public:
    explicit LooplessShell(const Clock::time_point* now) : ShellFailures([now] { return *now; }) {}

    using ShellFailures::failureMessage_;
    using ShellFailures::failureStatus_;
    int loopEnds = 0;

private:
    void endLoopAfterFailure() override { ++loopEnds; }
};

TEST(ShellFailures, TheFirstFailureEndsTheLoopOnceWithItsMessage) {
    const ShellFailures::Clock::time_point now{};
    LooplessShell shell(&now);
    EXPECT_FALSE(shell.failureStatus_);

    shell.endWithFailure("the page could not be loaded again");
    shell.endWithFailure("Failed to setup app: out of memory");
    EXPECT_EQ(shell.failureStatus_, 101);
    EXPECT_EQ(shell.failureMessage_, "the page could not be loaded again");
    EXPECT_EQ(shell.loopEnds, 1);
}

struct LossCase {
    const char* name;
    std::vector<int> lossesAtSeconds;
    // reloadAfterLoss's answer for each loss.
    std::vector<bool> reloaded;
};

class ShellFailuresLoss : public ::testing::TestWithParam<LossCase> {};

// The budget counts by the shell's clock: the same four losses end the
// program in a burst and not when spread over more than its minute.
TEST_P(ShellFailuresLoss, ReloadsUntilTheBudgetIsSpentThenGivesUp) {
    ShellFailures::Clock::time_point now{1000h};
    const auto start = now;
    LooplessShell shell(&now);
    std::vector<bool> reloaded;
    for (const int at : GetParam().lossesAtSeconds) {
        now = start + at * 1s;
        reloaded.push_back(shell.reloadAfterLoss("it crashed"));
    }
    EXPECT_EQ(reloaded, GetParam().reloaded);
    if (reloaded.back()) {
        EXPECT_FALSE(shell.failureStatus_);
        EXPECT_EQ(shell.loopEnds, 0);
    } else {
        EXPECT_EQ(shell.failureStatus_, 101);
        EXPECT_EQ(shell.failureMessage_,
                  "the web view's process ended 4 times within 60 s (the last time it crashed); giving up");
        EXPECT_EQ(shell.loopEnds, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Losses, ShellFailuresLoss,
    ::testing::Values(LossCase{"FourInABurst", {0, 1, 2, 3}, {true, true, true, false}},
                      LossCase{"FourOverTwoMinutes", {0, 40, 80, 120}, {true, true, true, true}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace solitaire
