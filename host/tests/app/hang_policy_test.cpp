// When a shell gives up on a page that stopped answering, from the times it
// saw the page not answering, on a clock of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "hang_policy.h"

namespace solitaire {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct HangCase {
    const char* name;
    std::vector<milliseconds> sightings;  // times since the first
    int actedOn;                          // the sighting acted on, 1-based; 0: none
};

std::vector<milliseconds> every(milliseconds interval, int count, milliseconds from = milliseconds(0)) {
    std::vector<milliseconds> times;
    for (int i = 0; i < count; ++i) times.push_back(from + interval * i);
    return times;
}

std::vector<milliseconds> joined(std::vector<milliseconds> a, const std::vector<milliseconds>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Hang : public testing::TestWithParam<HangCase> {};

TEST_P(Hang, IsActedOnOnlyOnceItHasLastedHalfAMinute) {
    HangPolicy policy;
    const HangPolicy::Clock::time_point start{seconds(1000)};
    int actedOn = 0;
    for (std::size_t i = 0; i < GetParam().sightings.size() && actedOn == 0; ++i) {
        if (policy.sighted(start + GetParam().sightings[i])) actedOn = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(actedOn, GetParam().actedOn);
}

INSTANTIATE_TEST_SUITE_P(
    Sightings, Hang,
    testing::Values(
        // Every five seconds (WebView2's pace, and the GTK shell's):
        // half a minute is the seventh.
        HangCase{"EveryFiveSecondsForHalfAMinute", every(seconds(5), 10), 7},
        HangCase{"EveryFiveSecondsForTwentyFive", every(seconds(5), 6), 0},
        // A runtime that says it more often does not shorten the wait.
        HangCase{"AHundredQuickSightings", every(milliseconds(50), 100), 0},
        HangCase{"QuickSightingsForHalfAMinute", every(milliseconds(500), 70), 61},
        // Slow ones within the gap are one hang: 0, 14, 28, 42 s.
        HangCase{"EveryFourteenSeconds", every(seconds(14), 4), 4},
        // A pause longer than the gap: the page answered in between, and
        // the second hang starts from nothing (20 s and 25 s, never 30).
        HangCase{"TwoHangsApart", joined(every(seconds(5), 5), every(seconds(5), 6, seconds(36))), 0},
        // A late sighting within the gap is still the same hang.
        HangCase{"OneHangWithALateSighting", joined(every(seconds(5), 4), every(seconds(1), 3, seconds(29))), 6}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HangPolicy, StartsAfreshAfterActingAndAfterAReset) {
    HangPolicy policy;
    const HangPolicy::Clock::time_point start{seconds(1000)};
    int acted = 0;
    for (int i = 0; i <= 12; ++i) acted += policy.sighted(start + seconds(5) * i) ? 1 : 0;
    EXPECT_EQ(acted, 1) << "acted on at 30 s; the fresh page's 35 to 60 s are a new hang";
    EXPECT_TRUE(policy.sighted(start + seconds(65))) << "the second hang lasted 30 s from 35 s";

    for (int i = 0; i < 6; ++i) policy.sighted(start + seconds(100) + seconds(5) * i);
    policy.reset();
    EXPECT_FALSE(policy.sighted(start + seconds(130))) << "an answer in between starts a new hang";
}

}  // namespace
}  // namespace solitaire
