// One message of the page to the command bridge, from what the shell
// received to the answer it sends back: the message's shape is checked here,
// the call itself by CommandBridge. Platform-neutral, so that every shell
// (and the fuzzer) runs the same checks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "command_bridge.h"
#include "result.h"

namespace solitaire {

// The longest message the bridge reads, in bytes of JSON text. A real call
// is under a hundred bytes; a longer message is refused unread, so a huge
// one costs no parse and its refusal stays short.
inline constexpr std::size_t kMaxBridgeMessageBytes = 64 * 1024;

// The most of a refused message, or of a name in it, that a refusal quotes.
inline constexpr std::size_t kMaxQuotedBytes = 40;

struct BridgeMessage {
    // The window whose page posted the message.
    std::string_view windowLabel;
    // The URL of the document that window shows. The call's origin is taken
    // from it, never from anything the message says about itself.
    std::string_view documentUrl;
    // The call as JSON text (on WebKitGTK the text page_channel.js
    // posted); nothing when the page posted none.
    std::optional<std::string_view> json;
};

// Answers one message: {family, command, args} with `family` and `command`
// strings; the number members of an `args` object become the call's
// numbers, anything else there is ignored. Then the bridge checks the call
// against the capability table and answers it (JSON text), or the error says
// why the message or the call was refused. Text over kMaxBridgeMessageBytes
// is refused without being parsed, and a refusal quotes at most
// kMaxQuotedBytes of the message or of a name in it, cut between
// characters.
Result<std::string> answerBridgeMessage(CommandBridge& bridge, const BridgeMessage& message);

// The answer as one posted message, for a web view whose page gets no reply
// to what it posts but a message back (WebView2): {"result": answer} or
// {"error": why}, each with the posted message's "id" first when it had a
// string or number one, so the page can tell its answers apart. A message
// too long to read gets no id.
std::string bridgeReplyJson(std::optional<std::string_view> messageJson, const Result<std::string>& answer);

}  // namespace solitaire
