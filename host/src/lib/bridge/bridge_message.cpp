#include "bridge_message.h"

#include "app_scheme.h"
#include "asset_path.h"
#include "json_text.h"
#include "json_value.h"

namespace solitaire {
namespace {

// The member `name` of `object` when it is a string, else nullptr.
const std::string* stringMember(const nlohmann::json& object, std::string_view name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// The start of `text` as a refusal may quote it: short, valid UTF-8, and
// marked as cut when it is.
std::string quotedStart(std::string_view text) {
    const std::string_view kept = validUtf8Prefix(text, kMaxQuotedBytes);
    return "`" + std::string(kept) + (kept.size() < text.size() ? "…`" : "`");
}

bool readable(std::string_view text) { return text.size() <= kMaxBridgeMessageBytes; }

}  // namespace

Result<std::string> answerBridgeMessage(CommandBridge& bridge, const BridgeMessage& message) {
    if (!message.json) return fail("a command is posted as JSON text");
    if (!readable(*message.json)) {
        return fail("a command is at most " + std::to_string(kMaxBridgeMessageBytes) + " bytes of JSON; this one has " +
                    std::to_string(message.json->size()) + ", starting " + quotedStart(*message.json));
    }
    auto value = parseJson(*message.json);
    if (!value || !value->is_object()) return fail("a command is an object {family, command, args}");
    const std::string* family = stringMember(*value, "family");
    const std::string* command = stringMember(*value, "command");
    if (family == nullptr || command == nullptr) return fail("a command needs the strings `family` and `command`");
    // Every refusal after this one names the command in full.
    if (family->size() > kMaxQuotedBytes || command->size() > kMaxQuotedBytes) {
        return fail("no command is named " + quotedStart(*family + "." + *command));
    }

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
    if (messageJson && readable(*messageJson)) {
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
