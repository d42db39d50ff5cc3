// Reading JSON text (RFC 8259): what the page posts to the bridge arrives in
// that form. Writing stays in json_text.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace solitaire {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a String's value, as UTF-8
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in the order of the text, repeats kept

    bool is(Kind k) const noexcept { return kind == k; }
    // The last member of that name, as JavaScript's JSON.parse keeps it, or
    // nullptr (also when this is not an Object).
    const JsonValue* member(std::string_view name) const noexcept;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// Arrays and objects nest at most this deep; deeper text is refused rather
// than parsed on an ever deeper stack.
inline constexpr int kMaxJsonDepth = 64;

// One value, with white space around it and nothing else. Refused: text that
// is not UTF-8, any deviation from the grammar, numbers out of a double's
// range, nesting deeper than kMaxJsonDepth. A lone surrogate escape reads as
// U+FFFD.
Result<JsonValue> parseJson(std::string_view text);

}  // namespace solitaire
