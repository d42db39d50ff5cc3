#include "log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace solitaire {
namespace {

TEST(Log, WithoutSinkNothingIsBuilt) {
    ASSERT_FALSE(logEnabled());
    bool built = false;
    logDebug([&] {
        built = true;
        return std::string("expensive");
    });
    EXPECT_FALSE(built);
}

TEST(Log, ScopedSinkSeesMessagesAndIsRemovedAfterwards) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    {
        ScopedLogSink sink([&](LogLevel level, std::string_view text) { seen.emplace_back(level, text); });
        logDebug("plain");
        logError([] { return std::string("built"); });
    }
    logWarn("after");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(LogLevel::Debug, std::string("plain")));
    EXPECT_EQ(seen[1], std::make_pair(LogLevel::Error, std::string("built")));
    EXPECT_FALSE(logEnabled());
}

}  // namespace
}  // namespace solitaire
