// Messages of the page as the shell hands them over: their shape is checked
// before the bridge sees a call, the origin comes from the document shown,
// and the arguments are read as JSON.parse would read them.
#include "bridge_message.h"

#include <gtest/gtest.h>

#include "asset_path.h"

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
    MessageCase{"not_text", std::nullopt, "a command is posted as JSON text", false},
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

// A call padded with spaces to `size` bytes.
std::string paddedVersionCall(std::size_t size) {
    std::string text = R"({"id":3,"family":"app","command":"version"})";
    text.resize(size, ' ');
    return text;
}

TEST_F(BridgeMessageTest, ReadsUpToTheLimitAndRefusesLongerTextUnread) {
    const auto atLimit = post(paddedVersionCall(kMaxBridgeMessageBytes));
    ASSERT_TRUE(atLimit.ok()) << atLimit.error().message;

    // Valid JSON or not, a longer message gets the same refusal, which
    // quotes only its start.
    for (std::string text : {paddedVersionCall(kMaxBridgeMessageBytes + 1), std::string(50'000'000, '[')}) {
        const auto refused = post(text);
        ASSERT_FALSE(refused.ok());
        const std::string& why = refused.error().message;
        EXPECT_TRUE(why.starts_with("a command is at most 65536 bytes of JSON; this one has " +
                                    std::to_string(text.size()) + ", starting `" + text.substr(0, 20)))
            << why;
        EXPECT_LT(why.size(), 150U) << why;
        // Its answer cannot carry the id, which is inside what was not read.
        EXPECT_EQ(bridgeReplyJson(text, refused).find("\"id\""), std::string::npos);
    }
}

// A refusal quotes at most kMaxQuotedBytes of what it refuses, ending
// between whole characters and before any byte that is not UTF-8.
TEST_F(BridgeMessageTest, QuotesAShortWholeCharacterPrefix) {
    const std::string accents = [] {
        std::string text;
        for (int i = 0; i < 40'000; ++i) text += "\xC3\xA9";  // é, two bytes
        return text;
    }();
    const struct {
        const char* name;
        std::string message;
        std::string quote;
    } cases[] = {
        // The 40-byte cut falls inside the 20th é.
        {"oversized, cut inside a character", "[\"" + accents + "\"]", "`[\"" + accents.substr(0, 38) + "…`"},
        {"oversized, bytes that are not UTF-8", "[\"ab\xFF" + std::string(70'000, 'c'), "`[\"ab…`"},
        {"a long name", R"({"family":"app","command":")" + accents.substr(0, 100) + R"("})",
         "`app." + accents.substr(0, 36) + "…`"},
        {"a long family", R"({"family":")" + std::string(1000, 'f') + R"(","command":"version"})",
         "`" + std::string(40, 'f') + "…`"},
    };
    for (const auto& c : cases) {
        const auto refused = post(c.message);
        ASSERT_FALSE(refused.ok()) << c.name;
        const std::string& why = refused.error().message;
        EXPECT_TRUE(why.ends_with(c.quote)) << c.name << ": " << why;
        EXPECT_TRUE(isValidUtf8(why)) << c.name;
    }
    // A name that fits is quoted whole, by the bridge's own refusals.
    const auto named = post(R"({"family":"app","command":")" + std::string(40, 'x') + R"("})");
    ASSERT_FALSE(named.ok());
    EXPECT_NE(named.error().message.find("app." + std::string(40, 'x') + " refused"), std::string::npos)
        << named.error().message;
}

TEST(ValidUtf8Prefix, EndsBetweenWholeCharactersAndBeforeBadBytes) {
    const struct {
        std::string_view text;
        std::size_t max;
        std::string_view prefix;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 10, "abc"},
        {"a\xC3\xA9" "b", 2, "a"},            // é would end past the limit
        {"a\xC3\xA9" "b", 3, "a\xC3\xA9"},
        {"\xF0\x9F\x82\xA1" "x", 3, ""},      // a four-byte card
        {"ab\xC3", 10, "ab"},               // cut short at the end
        {"ab\xED\xA0\x80" "cd", 10, "ab"},     // a surrogate's encoding
        {"ab\xC0\xAF" "cd", 10, "ab"},          // an overlong form
    };
    for (const auto& c : cases) EXPECT_EQ(validUtf8Prefix(c.text, c.max), c.prefix) << c.text << " / " << c.max;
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
