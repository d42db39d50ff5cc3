#include "json_value.h"

#include <charconv>
#include <cmath>

#include "asset_path.h"

namespace solitaire {
namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Result<JsonValue> document() {
        JsonValue value;
        skipSpace();
        if (!parseValue(value, 0)) return fail(error_);
        skipSpace();
        if (pos_ != text_.size()) return fail(at("text after the value"));
        return value;
    }

private:
    bool parseValue(JsonValue& out, int depth) {
        if (pos_ >= text_.size()) return refuse("the text ends where a value should be");
        switch (text_[pos_]) {
            case '{': return parseObject(out, depth + 1);
            case '[': return parseArray(out, depth + 1);
            case '"':
                out.kind = JsonValue::Kind::String;
                return parseString(out.text);
            case 't': return literal("true", out, JsonValue::Kind::Boolean, true);
            case 'f': return literal("false", out, JsonValue::Kind::Boolean, false);
            case 'n': return literal("null", out, JsonValue::Kind::Null, false);
            default: return parseNumber(out);
        }
    }

    bool parseObject(JsonValue& out, int depth) {
        if (depth > kMaxJsonDepth) return refuse("nesting deeper than " + std::to_string(kMaxJsonDepth));
        out.kind = JsonValue::Kind::Object;
        ++pos_;  // {
        skipSpace();
        if (take('}')) return true;
        for (;;) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') return refuse("a member name should be here");
            JsonMember& member = out.members.emplace_back();
            if (!parseString(member.name)) return false;
            skipSpace();
            if (!take(':')) return refuse("':' should follow a member name");
            skipSpace();
            if (!parseValue(member.value, depth)) return false;
            skipSpace();
            if (take('}')) return true;
            if (!take(',')) return refuse("',' or '}' should be here");
        }
    }

    bool parseArray(JsonValue& out, int depth) {
        if (depth > kMaxJsonDepth) return refuse("nesting deeper than " + std::to_string(kMaxJsonDepth));
        out.kind = JsonValue::Kind::Array;
        ++pos_;  // [
        skipSpace();
        if (take(']')) return true;
        for (;;) {
            skipSpace();
            if (!parseValue(out.items.emplace_back(), depth)) return false;
            skipSpace();
            if (take(']')) return true;
            if (!take(',')) return refuse("',' or ']' should be here");
        }
    }

    bool parseString(std::string& out) {
        ++pos_;  // "
        for (;;) {
            if (pos_ >= text_.size()) return refuse("a string is not closed");
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return refuse("a control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) return refuse("a string is not closed");
            switch (text_[pos_++]) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u':
                    if (!parseUnicodeEscape(out)) return false;
                    break;
                default: return refuse("an unknown escape in a string");
            }
        }
    }

    // After "\u": one code unit, or a surrogate pair in two escapes.
    bool parseUnicodeEscape(std::string& out) {
        unsigned unit = 0;
        if (!hex4(unit)) return false;
        char32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            const std::size_t mark = pos_;
            pos_ += 2;
            unsigned low = 0;
            if (!hex4(low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
                pos_ = mark;  // not a pair: the second escape stands alone
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // a lone surrogate
        appendUtf8(out, code);
        return true;
    }

    bool hex4(unsigned& out) {
        if (text_.size() - pos_ < 4) return refuse("a \\u escape needs four hex digits");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            unsigned digit;
            if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
            else return refuse("a \\u escape needs four hex digits");
            out = out * 16 + digit;
        }
        return true;
    }

    static void appendUtf8(std::string& out, char32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool parseNumber(JsonValue& out) {
        const std::size_t start = pos_;
        take('-');
        if (!take('0') && !digits()) return refuse("a value should be here");
        if (take('.') && !digits()) return refuse("digits should follow '.'");
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return refuse("digits should follow the exponent");
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        double value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || !std::isfinite(value)) {
            pos_ = start;
            return refuse("a number out of range");
        }
        out.kind = JsonValue::Kind::Number;
        out.number = value;
        return true;
    }

    bool digits() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool literal(std::string_view word, JsonValue& out, JsonValue::Kind kind, bool boolean) {
        if (text_.substr(pos_, word.size()) != word) return refuse("a value should be here");
        pos_ += word.size();
        out.kind = kind;
        out.boolean = boolean;
        return true;
    }

    bool take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }

    std::string at(std::string_view what) const {
        return "not JSON: " + std::string(what) + " at offset " + std::to_string(pos_);
    }

    bool refuse(std::string_view what) {
        error_ = at(what);
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view name) const noexcept {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->name == name) return &it->value;
    }
    return nullptr;
}

Result<JsonValue> parseJson(std::string_view text) {
    if (!isValidUtf8(text)) return fail("not JSON: the text is not UTF-8");
    return Parser(text).document();
}

}  // namespace solitaire
