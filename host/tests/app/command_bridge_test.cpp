// The command bridge over a stand-in shell: refusals come before anything
// runs, allowed commands answer with JSON, and allowed commands this shell
// does not implement say so.
#include <gtest/gtest.h>

#include "command_bridge.h"
#include "fake_shell.h"
#include "test_context.h"

namespace solitaire {
namespace {

using test::FakeShell;

// Members are built in the order declared, so `context` and `shell` have to stay above `bridge`,
// which is constructed from them. gtest makes a new fixture for each test, so toggle counts and
// `closed` start fresh.
class CommandBridgeTest : public ::testing::Test {
protected:
    // The defaults are the window and origin that are granted commands, so a test spells out only
    // what it wants refused. Arguments come from `numbers` as it stands at the moment of the call.
    Result<std::string> call(std::string family, std::string command,
                             std::string label = "main",
                             std::string origin = "solitaire://localhost") {
        CommandRequest request{std::move(label), std::move(origin), std::move(family),
                               std::move(command), numbers};
        return bridge.handle(request);
    }

    AppContext context = testing::makeTestContext();
    FakeShell shell;
    CommandBridge bridge{context, shell};
    // `std::less<>` allows lookup by a string view or literal without building a `std::string`.
    std::map<std::string, double, std::less<>> numbers;
};

// `json` is compared as a whole string, so member order, spacing and number format all count.
struct AnswerCase {
    const char* family;
    const char* command;
    const char* json;
};

class CommandAnswerTest : public CommandBridgeTest,
                          public ::testing::WithParamInterface<AnswerCase> {};

// Runs with `numbers` empty, so only commands that need no arguments belong in the list.
TEST_P(CommandAnswerTest, AnswersWithJson) {
    const auto answer = call(GetParam().family, GetParam().command);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(*answer, GetParam().json);
}

// The expected values are those FakeShell reports, written as JSON: the quotes inside the title
// come out escaped, a scale of 1 prints as `1` and not `1.0`, and the inner size stays in device
// pixels, 1200 x 1275 at scale 1.5, without being divided down to 800 x 850.
INSTANTIATE_TEST_SUITE_P(
    Allowed, CommandAnswerTest,
    ::testing::Values(
        AnswerCase{"app", "version", R"("0.1.0")"},
        AnswerCase{"app", "name", R"("solitaire by tarnwick")"},
        AnswerCase{"app", "identifier", R"("com.tarnwick.solitaire")"},
        AnswerCase{"app", "shell_version", R"("0.1.0")"},
        AnswerCase{"window", "title", R"("solitaire \"by\" tarnwick")"},
        AnswerCase{"window", "inner_size", R"({"width":1200,"height":1275})"},
        AnswerCase{"window", "scale_factor", "1.5"},
        AnswerCase{"window", "is_resizable", "false"},
        AnswerCase{"window", "get_all_windows", R"(["main"])"},
        AnswerCase{"window", "cursor_position", R"({"x":5,"y":6})"},
        AnswerCase{"window", "primary_monitor",
                   R"({"name":"left","position":{"x":0,"y":0},"size":{"width":1920,"height":1080},"scaleFactor":1})"},
        AnswerCase{"webview", "webview_size", R"({"width":800,"height":850})"}));

// Covers a wrong window, a foreign origin and a command that is not granted, then a wrong window
// asking for the one command that leaves a trace in the shell.
TEST_F(CommandBridgeTest, RefusesBeforeAskingTheShell) {
    struct Refused {
        const char* family;
        const char* command;
        const char* label;
        const char* origin;
        const char* reason;
    };
    const Refused cases[] = {
        {"app", "version", "main2", "solitaire://localhost", "no capability applies to window `main2`"},
        {"app", "version", "main", "https://example.com", "is not the application's own"},
        {"window", "set_title", "main", "solitaire://localhost", "window.set_title refused"},
        {"window", "internal_toggle_maximize", "main2", "solitaire://localhost", "refused"},
    };
    for (const Refused& refused : cases) {
        const auto answer = call(refused.family, refused.command, refused.label, refused.origin);
        ASSERT_FALSE(answer.ok()) << refused.command;
        EXPECT_NE(answer.error().message.find(refused.reason), std::string::npos)
            << answer.error().message;
    }
    // The last row's toggle is granted to `main`, so a count still at 0 shows that the label was
    // checked before the shell was called.
    EXPECT_EQ(shell.maximizeToggles, 0);
}

// These commands pass the capability check and fail later, for want of an implementation.
// Comparing the whole message keeps that answer distinct from a refusal.
TEST_F(CommandBridgeTest, SaysWhenAnAllowedCommandIsNotSupported) {
    for (const auto& [family, command] : std::vector<std::pair<std::string, std::string>>{
             {"event", "listen"}, {"tray", "new"}, {"window", "activity_name"},
             {"webview", "internal_toggle_devtools"}}) {
        const auto answer = call(family, command);
        ASSERT_FALSE(answer.ok()) << command;
        EXPECT_EQ(answer.error().message,
                  "command " + family + "." + command + " is not supported by this shell");
    }
}

// The left monitor spans x 0 to 1919 and the right one starts at 1920, so x = 2000 lands on the
// right; its name sits at index 1, just after the opening brace. x = -1 lies on neither monitor,
// which is a successful `null` and not an error. Leaving out y is an error.
TEST_F(CommandBridgeTest, FindsTheMonitorUnderAPoint) {
    numbers = {{"x", 2000}, {"y", 100}};
    EXPECT_EQ(call("window", "monitor_from_point").value().find(R"("name":"right")"), 1u);
    numbers = {{"x", -1}, {"y", 0}};
    EXPECT_EQ(call("window", "monitor_from_point").value(), "null");
    numbers = {{"x", 1}};
    const auto missing = call("window", "monitor_from_point");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("needs numbers x and y"), std::string::npos);
}

// A command with nothing to return answers `null`. Setting `closed` makes the shell report no
// state for `main`, so the title query passes the capability check and then fails because the
// window is gone.
TEST_F(CommandBridgeTest, TogglesMaximizeAndReportsAWindowThatIsGone) {
    EXPECT_EQ(call("window", "internal_toggle_maximize").value(), "null");
    EXPECT_EQ(shell.maximizeToggles, 1);
    shell.closed = true;
    const auto answer = call("window", "title");
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().message.find("no longer exists"), std::string::npos);
}

}  // namespace
}  // namespace solitaire
