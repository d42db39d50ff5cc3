// The budget of restarts of the web view's process: a few ends in a while
// are answered with a fresh page; a burst of them ends the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restart_budget.h"

namespace solitaire {
namespace {

using namespace std::chrono_literals;

struct BudgetCase {
    const char* name;
    std::vector<int> endsAtSeconds;
    // allowRestart's answer for each end.
    std::vector<bool> allowed;
};

class RestartBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(RestartBudgetTest, AllowsThreeRestartsInAnyMinute) {
    RestartBudget budget(3, 60s);
    const RestartBudget::Clock::time_point start{1000h};
    std::vector<bool> answers;
    for (int at : GetParam().endsAtSeconds) answers.push_back(budget.allowRestart(start + at * 1s));
    EXPECT_EQ(answers, GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RestartBudgetTest,
    ::testing::Values(
        BudgetCase{"OneEnd", {0}, {true}},
        BudgetCase{"FourInABurst", {0, 1, 2, 3}, {true, true, true, false}},
        BudgetCase{"FourInJustUnderAMinute", {0, 20, 40, 59}, {true, true, true, false}},
        // The first end has left the span when the fourth comes.
        BudgetCase{"FourSpreadOverAMinute", {0, 20, 40, 60}, {true, true, true, true}},
        BudgetCase{"NowAndThenForAnHour", {0, 30, 60, 90, 120, 900, 3600}, {true, true, true, true, true, true, true}},
        BudgetCase{"ABurstAfterQuietTimes", {0, 100, 200, 201, 202, 203}, {true, true, true, true, true, false}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace solitaire

namespace solitaire {
namespace {

// Both shells end with this line on standard error; it says how many ends,
// within what span, and the last one's cause.
TEST(RestartBudgetTest, SaysWhyItGaveUp) {
    const RestartBudget budget(3, std::chrono::seconds(60));
    EXPECT_EQ(budget.exhaustedMessage("it crashed or was killed"),
              "the web view's process ended 4 times within 60 s (the last time it crashed or was killed); giving up");
}

}  // namespace
}  // namespace solitaire
