#include "bridge_message.h"

#include "app_scheme.h"
#include "json_text.h"
#include "json_value.h"

namespace solitaire {

Result<std::string> answerBridgeMessage(CommandBridge& bridge, const BridgeMessage& message) {
    auto value = message.json ? parseJson(*message.json) : Result<JsonValue>(fail("no JSON form"));
    if (!value || !value->is(JsonValue::Kind::Object)) {
        return fail("a command is an object {family, command, args}");
    }
    const JsonValue* family = value->member("family");
    const JsonValue* command = value->member("command");
    if (family == nullptr || command == nullptr || !family->is(JsonValue::Kind::String) ||
        !command->is(JsonValue::Kind::String)) {
        return fail("a command needs the strings `family` and `command`");
    }

    CommandRequest request;
    request.windowLabel = message.windowLabel;
    request.origin = originOf(message.documentUrl);
    request.family = family->text;
    request.command = command->text;
    if (const JsonValue* args = value->member("args"); args != nullptr) {
        for (const JsonMember& member : args->members) {
            // The last of repeated names wins, as in JSON.parse.
            if (member.value.is(JsonValue::Kind::Number)) {
                request.numbers[member.name] = member.value.number;
            } else {
                request.numbers.erase(member.name);
            }
        }
    }
    return bridge.handle(request);
}

std::string bridgeReplyJson(std::optional<std::string_view> messageJson, const Result<std::string>& answer) {
    std::string reply = "{";
    if (messageJson) {
        auto value = parseJson(*messageJson);
        const JsonValue* id = value ? value->member("id") : nullptr;
        if (id != nullptr && id->is(JsonValue::Kind::String)) {
            reply += "\"id\":" + jsonString(id->text) + ",";
        } else if (id != nullptr && id->is(JsonValue::Kind::Number)) {
            reply += "\"id\":" + jsonNumber(id->number) + ",";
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
