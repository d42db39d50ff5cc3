#include "bridge_message.h"

#include "app_scheme.h"
#include "json_text.h"
#include "json_value.h"

namespace solitaire {
namespace {

// The member `name` of `object` when it is a string, else nullptr.
const std::string* stringMember(const nlohmann::json& object, std::string_view name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

Result<std::string> answerBridgeMessage(CommandBridge& bridge, const BridgeMessage& message) {
    auto value = message.json ? parseJson(*message.json) : Result<nlohmann::json>(fail("no JSON form"));
    if (!value || !value->is_object()) return fail("a command is an object {family, command, args}");
    const std::string* family = stringMember(*value, "family");
    const std::string* command = stringMember(*value, "command");
    if (family == nullptr || command == nullptr) return fail("a command needs the strings `family` and `command`");

    CommandRequest request;
    request.windowLabel = message.windowLabel;
    request.origin = originOf(message.documentUrl);
    request.family = *family;
    request.command = *command;
    if (const auto args = value->find("args"); args != value->end() && args->is_object()) {
        for (const auto& [name, arg] : args->items()) {
            if (arg.is_number()) request.numbers[name] = arg.get<double>();
        }
    }
    return bridge.handle(request);
}

std::string bridgeReplyJson(std::optional<std::string_view> messageJson, const Result<std::string>& answer) {
    std::string reply = "{";
    if (messageJson) {
        if (auto value = parseJson(*messageJson); value && value->is_object()) {
            if (const std::string* id = stringMember(*value, "id")) {
                reply += "\"id\":" + jsonString(*id) + ",";
            } else if (const auto number = value->find("id"); number != value->end() && number->is_number()) {
                reply += "\"id\":" + jsonNumber(number->get<double>()) + ",";
            }
        }
    }
    if (answer) {
        reply += "\"result\":" + *answer;
    } else {
        reply += "\"error\":" + jsonString(answer.error().message);
    }
    reply += "}";
    return reply;
}

}  // namespace solitaire
