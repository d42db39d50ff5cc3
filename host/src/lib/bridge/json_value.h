// Reading JSON text (RFC 8259), as the page posts it to the bridge, with
// nlohmann/json. Only the files that parse include this, which keeps the
// library's large header out of the rest of the build. Writing stays in
// json_text.h.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "result.h"

namespace solitaire {

// Arrays and objects nest at most this deep: the page never sends more, and
// deeper text is refused rather than kept.
inline constexpr int kMaxJsonDepth = 64;

// One value, with white space around it and nothing else; repeated member
// names keep the last value, as JavaScript's JSON.parse does. Refused: text
// that is not UTF-8, any deviation from the grammar (a lone surrogate escape
// too), numbers beyond a double's range, nesting deeper than kMaxJsonDepth.
// Never throws: bad text from the page is an error value.
Result<nlohmann::json> parseJson(std::string_view text);

}  // namespace solitaire
