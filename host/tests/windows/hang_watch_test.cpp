// When the shell gives up on a page that stopped responding, from the times
// of the runtime's reports alone.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "hang_watch.h"

namespace solitaire::win32 {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct HangCase {
    const char* name;
    std::vector<milliseconds> reports;  // times since the first report
    int actedOn;                        // the report the watch acts on, 1-based; 0: none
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

TEST_P(Hang, IsActedOnOnlyOnceItLasts) {
    HangWatch watch;
    const HangWatch::Clock::time_point start{seconds(1000)};
    int actedOn = 0;
    for (std::size_t i = 0; i < GetParam().reports.size() && actedOn == 0; ++i) {
        if (watch.report(start + GetParam().reports[i])) actedOn = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(actedOn, GetParam().actedOn);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, Hang,
    testing::Values(
        // The runtime's pace: every five seconds, half a minute is the seventh.
        HangCase{"EveryFiveSecondsForHalfAMinute", every(seconds(5), 10), 7},
        HangCase{"EveryFiveSecondsForTwentyFive", every(seconds(5), 6), 0},
        // Fast reports reach the count before the time.
        HangCase{"TenQuickReports", every(milliseconds(50), 10), 10},
        HangCase{"NineQuickReports", every(milliseconds(50), 9), 0},
        // Slow ones reach the time: 0, 14, 28, 42 s.
        HangCase{"EveryFourteenSeconds", every(seconds(14), 4), 4},
        // A pause longer than the gap: the page answered in between, the
        // second run starts from nothing (eight plus eight, never ten).
        HangCase{"TwoShortHangsApart", joined(every(milliseconds(50), 8), every(milliseconds(50), 8, seconds(20))), 0},
        // A pause within the gap is still the same hang.
        HangCase{"OneHangWithALateReport", joined(every(milliseconds(50), 8), every(milliseconds(50), 2, seconds(14))),
                 10}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HangWatch, StartsAfreshAfterActingAndAfterAReset) {
    HangWatch watch;
    const HangWatch::Clock::time_point start{seconds(1000)};
    int acted = 0;
    for (int i = 0; i < 20; ++i) acted += watch.report(start + milliseconds(50) * i) ? 1 : 0;
    EXPECT_EQ(acted, 2) << "ten reports, acted on, then ten more";
    for (int i = 0; i < 9; ++i) watch.report(start + seconds(1) + milliseconds(50) * i);
    watch.reset();
    EXPECT_FALSE(watch.report(start + seconds(2))) << "a reset page starts a new count";
}

}  // namespace
}  // namespace solitaire::win32
