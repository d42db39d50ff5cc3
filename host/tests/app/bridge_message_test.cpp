// Messages of the page as the shell hands them over: their shape is checked
// before the bridge sees a call, the origin comes from the document shown,
// and the arguments are read as JSON.parse would read them.
#include "bridge_message.h"

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "test_context.h"

namespace solitaire {
namespace {

constexpr const char* kNotAnObject = "a command is an object {family, command, args}";
constexpr const char* kNoStrings = "a command needs the strings `family` and `command`";

struct MessageCase {
    const char* name;
    std::optional<std::string_view> json;
    // The answer, or the start of the refusal.
    const char* answer;
    bool ok;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class BridgeMessageTest : public ::testing::Test {
protected:
    Result<std::string> post(std::optional<std::string_view> json, std::string_view label = "main",
                             std::string_view url = "solitaire://localhost/index.html") {
        return answerBridgeMessage(bridge, {label, url, json});
    }

    AppContext context = testing::makeTestContext();
    test::FakeShell shell;
    CommandBridge bridge{context, shell};
};

class MessageShapes : public BridgeMessageTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageShapes, AreCheckedThenAnswered) {
    const MessageCase& c = GetParam();
    const auto answer = post(c.json);
    ASSERT_EQ(answer.ok(), c.ok) << (answer.ok() ? *answer : answer.error().message);
    if (c.ok) {
        EXPECT_EQ(*answer, c.answer);
    } else {
        EXPECT_TRUE(answer.error().message.starts_with(c.answer)) << answer.error().message;
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageShapes, ::testing::Values(
    MessageCase{"no_json_form", std::nullopt, kNotAnObject, false},
    MessageCase{"not_json", "{family: 'app'}", kNotAnObject, false},
    MessageCase{"a_string", R"("version")", kNotAnObject, false},
    MessageCase{"an_array", R"(["app", "version"])", kNotAnObject, false},
    MessageCase{"null", "null", kNotAnObject, false},
    MessageCase{"no_members", "{}", kNoStrings, false},
    MessageCase{"command_not_a_string", R"({"family":"app","command":1})", kNoStrings, false},
    MessageCase{"plain", R"({"family":"app","command":"version"})", R"("0.1.0")", true},
    MessageCase{"escaped_names", R"( {"fam\u0069ly":"app", "command":"v\u0065rsion"} )", R"("0.1.0")", true},
    MessageCase{"last_repeat_wins", R"({"family":"window","family":"app","command":"name"})",
                R"("solitaire by tarnwick")", true},
    MessageCase{"refused_command", R"({"family":"window","command":"set_title"})",
                "command window.set_title refused", false},
    MessageCase{"point_args", R"({"family":"window","command":"monitor_from_point","args":{"x":2000,"y":1e1}})",
                R"({"name":"right","position":{"x":1920,"y":0},"size":{"width":2560,"height":1440},"scaleFactor":2})", true},
    MessageCase{"args_not_numbers", R"({"family":"window","command":"monitor_from_point","args":{"x":"1","y":[2]}})",
                "command window.monitor_from_point needs numbers x and y", false},
    MessageCase{"number_then_other", R"({"family":"window","command":"monitor_from_point","args":{"x":1,"y":2,"x":null}})",
                "command window.monitor_from_point needs numbers x and y", false},
    MessageCase{"args_an_array", R"({"family":"window","command":"monitor_from_point","args":[1,2]})",
                "command window.monitor_from_point needs numbers x and y", false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(BridgeMessageTest, TakesTheOriginFromTheDocumentShown) {
    constexpr std::string_view kVersion = R"({"family":"app","command":"version","origin":"solitaire://localhost"})";
    EXPECT_TRUE(post(kVersion, "main", "SOLITAIRE://LocalHost/about.html?x#y").ok());
    for (std::string_view url : {"https://example.com/", "solitaire://localhost.evil/", "about:blank", ""}) {
        const auto answer = post(kVersion, "main", url);
        ASSERT_FALSE(answer.ok()) << url;
        EXPECT_NE(answer.error().message.find("is not the application's own"), std::string::npos);
    }
    const auto otherWindow = post(R"({"family":"window","command":"internal_toggle_maximize"})", "Main");
    ASSERT_FALSE(otherWindow.ok());
    EXPECT_EQ(shell.maximizeToggles, 0);
}

}  // namespace
}  // namespace solitaire

namespace solitaire {
namespace {

// Posted answers (WebView2) carry the message's own id so the page can match
// them; only a string or number id is echoed, and the answer or refusal
// follows as JSON.
TEST(BridgeReplyJson, EchoesTheIdAndCarriesTheAnswerOrTheRefusal) {
    const Result<std::string> answer = std::string("\"0.1.0\"");
    const Result<std::string> refused = fail("command app.x refused: \"quoted\"");
    const struct {
        std::optional<std::string_view> message;
        const Result<std::string>* answer;
        const char* reply;
    } cases[] = {
        {R"({"id":7,"family":"app","command":"version"})", &answer, R"({"id":7,"result":"0.1.0"})"},
        {R"({"id":"a\"b","command":"version"})", &answer, R"({"id":"a\"b","result":"0.1.0"})"},
        {R"({"id":{"x":1}})", &answer, R"({"result":"0.1.0"})"},
        {R"({"family":"app"})", &refused, R"({"error":"command app.x refused: \"quoted\""})"},
        {"not json", &refused, R"({"error":"command app.x refused: \"quoted\""})"},
        {std::nullopt, &refused, R"({"error":"command app.x refused: \"quoted\""})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bridgeReplyJson(c.message, *c.answer), c.reply) << c.message.value_or("(no JSON form)");
    }
}

}  // namespace
}  // namespace solitaire
