// Just enough JSON writing for the bridge's replies.
#pragma once

#include <string>
#include <string_view>

namespace solitaire {

// `text` as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

// A finite number in JSON form; NaN and infinities become null.
std::string jsonNumber(double value);

inline std::string jsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace solitaire
