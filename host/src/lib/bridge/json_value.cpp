#include "json_value.h"

#include <string>

namespace solitaire {

Result<nlohmann::json> parseJson(std::string_view text) {
    using Event = nlohmann::json::parse_event_t;
    // The parser keeps its own stack, so depth costs no recursion; a value
    // that opens too deep is dropped as it is read and the whole refused.
    bool tooDeep = false;
    const auto keep = [&tooDeep](int depth, Event event, const nlohmann::json&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    nlohmann::json value = nlohmann::json::parse(text, keep, /*allow_exceptions=*/false);
    if (tooDeep) return fail("not JSON: nesting deeper than " + std::to_string(kMaxJsonDepth));
    if (value.is_discarded()) return fail("not JSON");
    return value;
}

}  // namespace solitaire
