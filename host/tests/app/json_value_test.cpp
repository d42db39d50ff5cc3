// Reading JSON: the grammar exactly, strings decoded to UTF-8, and the limits
// that keep arbitrary text from costing more than its length.
#include "json_value.h"

#include <gtest/gtest.h>

#include "json_text.h"

namespace solitaire {
namespace {

TEST(ParseJson, ReadsEveryKindOfValue) {
    // The name "b" comes twice, first with an object and then with an array, so the value's type
    // tells which of the two was kept. The blank in front and the newline behind must be skipped.
    auto value = parseJson(" {\"a\":[1,-0.5e2,true,false,null,\"x\"],\"b\":{},\"c\":[],\"b\":[]}\n");
    ASSERT_TRUE(value) << value.error().message;
    ASSERT_TRUE(value->is_object());
    const nlohmann::json& a = value->at("a");
    ASSERT_TRUE(a.is_array());
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].get<double>(), 1);
    EXPECT_EQ(a[1].get<double>(), -50);
    EXPECT_TRUE(a[2].is_boolean() && a[2].get<bool>());
    EXPECT_TRUE(a[3].is_boolean() && !a[3].get<bool>());
    EXPECT_TRUE(a[4].is_null());
    EXPECT_EQ(a[5].get<std::string>(), "x");
    EXPECT_TRUE(value->at("b").is_array());  // the last of a repeated name
    EXPECT_TRUE(value->at("c").is_array());
    EXPECT_FALSE(value->contains("d"));
}

TEST(ParseJson, DecodesStringsToUtf8) {
    // The expected texts are string views with a length of their own, since the NUL case would
    // look empty if it were compared as a C string. The pair d83c dca1 gives 0x10000 + (0x3c <<
    // 10) + 0xa1 = U+1F0A1, four bytes in UTF-8.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83c\udca1")", "\xF0\x9F\x82\xA1"},            // a surrogate pair
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {R"("\u0000")", std::string_view("\0", 1)},
    };
    for (const auto& [text, expected] : cases) {
        auto value = parseJson(text);
        ASSERT_TRUE(value) << text << ": " << value.error().message;
        EXPECT_EQ(value->get<std::string>(), expected) << text;
    }
}

TEST(ParseJson, RefusesWhatTheGrammarDoesNot) {
    // Most of these break the grammar. 1e400 and -1e400 do not: they are refused because a double
    // ends near 1.8e308 and they would become infinite.
    for (std::string_view text : {
             "", " ", "{", "}", "[1,]", "[,1]", "{\"a\"}", "{\"a\":1,}", "{a:1}", "{'a':1}",
             "01", "1.", ".5", "-", "+1", "1e", "1e+", "0x10", "NaN", "Infinity", "tru", "nul",
             "\"open", "\"bad \\x escape\"", "\"\\u12\"", "\"tab\there\"", "1 2", "{} x",
             "1e400", "-1e400", "\"\xFF\"", "\"\xED\xA0\x80\"", "[1] // note", "/* note */ 1",
             // Surrogate escapes that make no pair: UTF-8 cannot hold them.
             R"("\ud83c")", R"("\udca1\ud83c")", R"("\ud83c\u0041")"}) {
        EXPECT_FALSE(parseJson(text)) << text;
    }
}

TEST(ParseJson, NestsOnlySoDeep) {
    // Builds balanced arrays, for example "[[[]]]" for 3, so that depth is the only thing that can
    // be wrong with them.
    auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth)));
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1)));
    EXPECT_FALSE(parseJson(nested(100000)));  // refused, not a stack overflow
    std::string objects;
    // The loop includes its upper bound and so opens kMaxJsonDepth + 1 objects, one too many. As
    // many braces close them, which leaves depth as the sole reason to refuse: objects count
    // towards the limit as arrays do.
    for (int i = 0; i <= kMaxJsonDepth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(kMaxJsonDepth + 1, '}');
    EXPECT_FALSE(parseJson(objects));
}

TEST(ParseJson, ReadsBackWhatTheBridgeWrites) {
    for (std::string_view text : {std::string_view("plain"), std::string_view("q\"b\\s/\x01\x1F\n\t"),
                                  std::string_view("caf\xC3\xA9 \xF0\x9F\x82\xA1")}) {
        // The grammar forbids raw control characters in strings, so \x01, \x1F, the newline and
        // the tab survive the round trip only if the writer escapes them.
        auto value = parseJson(jsonString(text));
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(value->get<std::string>(), text);
    }
    // Compared for equality, so the writer must print enough digits to recover the same double.
    // The last literal is 2^53 + 1, which a double cannot hold; it is already rounded to
    // 9007199254740992 before it is written.
    for (double number : {0.0, -3.0, 0.1, 1e300, -2.5e-300, 9007199254740993.0}) {
        auto value = parseJson(jsonNumber(number));
        ASSERT_TRUE(value) << number;
        EXPECT_EQ(value->get<double>(), number);
    }
}

}  // namespace
}  // namespace solitaire
