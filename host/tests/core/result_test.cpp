#include "result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace solitaire {
namespace {

Result<int> parsePositive(int n) {
    if (n <= 0) return fail("not positive: " + std::to_string(n));
    return n;
}

TEST(Result, CarriesValueOrError) {
    auto good = parsePositive(3);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 3);

    auto bad = parsePositive(-1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "not positive: -1");
    EXPECT_THROW((void)bad.value(), std::bad_variant_access);
    EXPECT_EQ(bad.valueOr(7), 7);
}

TEST(Result, SameValueAndErrorTypeStayDistinct) {
    Result<std::string, std::string> value = std::string("v");
    Result<std::string, std::string> error = Failure<std::string>{"e"};
    EXPECT_TRUE(value.ok());
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(error.error(), "e");
}

TEST(Result, HoldsMoveOnlyValues) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
    std::unique_ptr<int> taken = std::move(r).value();
    EXPECT_EQ(*taken, 5);
}

TEST(Result, VoidResultReportsSuccessOrError) {
    Result<void> done;
    Result<void> failed = fail("broken");
    EXPECT_TRUE(done);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "broken");
}

}  // namespace
}  // namespace solitaire
