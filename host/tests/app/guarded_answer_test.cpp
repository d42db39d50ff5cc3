// What the shell's callbacks answer when answering throws, or when an answer
// could not reach the page: the scheme request still gets a response and
// the bridge call still gets an error, so nothing unwinds into C and no
// promise of the page waits for ever.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "command_bridge.h"
#include "guarded_answer.h"
#include "test_context.h"

namespace solitaire {
namespace {

// The body is held as bytes; a string made from them compares with a literal and prints readably
// when an expectation fails.
std::string bodyText(const AppResponse& response) {
    return {response.body.begin(), response.body.end()};
}

// One thing to throw and the text both guards must report for it. `raise` has to throw: if it
// returned, the callbacks below would give an ordinary answer and the expectations would fail.
struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    const char* why;
};

// The int does not derive from std::exception, so it has no what() to quote and needs a catch-all
// handler; the guards then use a fixed phrase.
const ThrowCase kThrows[] = {
    {"StdException", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
    {"NotAnException", [] { throw 42; }, "an exception of unknown type"},
};

class GuardedAnswerThrowTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(GuardedAnswerThrowTest, SchemeRequestIsAnswered500) {
    // The return type is spelled out because `return {}` alone gives the compiler nothing to
    // deduce it from.
    const AppResponse response = guardedSchemeAnswer([]() -> AppResponse {
        GetParam().raise();
        return {};
    });
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.header("Content-Type"), "text/plain");
    // The error answer names the allowed origin too; without that header a cross-origin fetch
    // would hide its status and text from the page.
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "solitaire://localhost");
    EXPECT_EQ(bodyText(response), std::string("internal error: ") + GetParam().why);
}

TEST_P(GuardedAnswerThrowTest, BridgeCallGetsAnError) {
    const Result<std::string> answer = guardedBridgeAnswer([]() -> Result<std::string> {
        GetParam().raise();
        return std::string("null");
    });
    // An assertion that stops the test, because the next line reads the error, which exists only
    // in a failed result.
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().message, std::string("the host failed to answer: ") + GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(Throws, GuardedAnswerThrowTest, ::testing::ValuesIn(kThrows),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GuardedAnswerTest, PassesAnswersThatWorkThrough) {
    const AppResponse response = guardedSchemeAnswer([] {
        AppResponse ok;
        ok.headers.emplace_back("Content-Type", "text/css");
        ok.body = {'a'};
        return ok;
    });
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(bodyText(response), "a");

    // The answer is JSON text, so the quotes belong to the value. The two-byte ü shows that text
    // outside ASCII passes the UTF-8 check unchanged.
    EXPECT_EQ(guardedBridgeAnswer([] { return Result<std::string>(std::string(R"("Bildschirm ü")")); }).value(),
              R"("Bildschirm ü")");
    // A failed result is not an exception: its message comes back as it was, without the "the host
    // failed to answer: " prefix.
    const auto refused = guardedBridgeAnswer([] { return Result<std::string>(fail("refused")); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "refused");
}

// A monitor whose name is not valid UTF-8, through the real bridge: the JSON
// it builds cannot become a value in the page, so the call fails instead.
class OddMonitorShell : public ShellQueries {
public:
    std::vector<std::string> windowLabels() const override { return {"main"}; }
    std::optional<WindowState> windowState(std::string_view) const override { return std::nullopt; }
    std::optional<WebviewState> webviewState(std::string_view) const override { return std::nullopt; }
    std::vector<MonitorInfo> monitors() const override { return {*primaryMonitor()}; }
    // Reads `name` at each call, so the test can change it between requests while keeping the same
    // bridge. monitors() goes through here and reports the same name.
    std::optional<MonitorInfo> primaryMonitor() const override {
        return MonitorInfo{name, {0, 0}, {800, 600}, 1};
    }
    std::optional<DevicePosition> cursorPosition() const override { return std::nullopt; }
    Result<void> toggleMaximize(std::string_view) override { return {}; }
    std::string name;
};

TEST(GuardedAnswerTest, AnswerThatIsNotUtf8BecomesAnError) {
    const AppContext context = testing::makeTestContext();
    OddMonitorShell shell;
    CommandBridge bridge(context, shell);
    const CommandRequest request{"main", "solitaire://localhost", "window", "primary_monitor", {}};
    // Captures by reference and asks the bridge anew at each call, so each answer is built from
    // the name set just before it.
    const auto answer = [&] { return guardedBridgeAnswer([&] { return bridge.handle(request); }); };

    // In turn: a byte that UTF-8 does not use, a lead byte without its continuation, the surrogate
    // U+D800, U+110000 (one past the last code point), and "/" written in two bytes instead of
    // one.
    for (const char* bad : {"DELL \xff", "\xc3", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf"}) {
        shell.name = bad;
        const auto refused = answer();
        ASSERT_FALSE(refused.ok()) << bad;
        EXPECT_EQ(refused.error().message, "the host's answer is not valid UTF-8");
    }
    // Valid characters of two and four bytes must still get through unescaped, so the refusals
    // above are not simply a ban on everything outside ASCII.
    shell.name = "Écran 😀";
    EXPECT_NE(answer().value().find(R"("name":"Écran 😀")"), std::string::npos);
}

}  // namespace
}  // namespace solitaire
