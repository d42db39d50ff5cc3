// Arbitrary messages of the page through the bridge, as the shell hands them
// over: from any window label and any document URL, JSON or not. An input is
// "label\nurl\nmessage"; with fewer than two line breaks the message has no
// JSON form. An answered call is also made to a closed window. Beyond the
// sanitizers' checks, it aborts when an answer breaks what the shell relies
// on: only the main window's own pages get an answer, every answer is JSON
// the page can read, every refusal is UTF-8 text, a message over the limit
// is refused in a few words, and nothing is done for a refused call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_scheme.h"
#include "asset_path.h"
#include "bridge_message.h"
#include "fake_shell.h"
#include "fuzz_check.h"
#include "json_text.h"
#include "json_value.h"
#include "test_context.h"

namespace {

using namespace solitaire;
using fuzz::check;

const AppContext& context() {
    static const AppContext built = testing::makeTestContext();
    return built;
}

// True when the call got an answer.
bool answer(const BridgeMessage& message, bool closed) {
    test::FakeShell shell;
    shell.closed = closed;
    CommandBridge bridge(context(), shell);
    const Result<std::string> answered = answerBridgeMessage(bridge, message);
    if (answered) {
        check(message.windowLabel == kMainWindowLabel, "only the main window is answered");
        check(originOf(message.documentUrl) == kAppSchemeOrigin, "only the application's pages are answered");
        check(parseJson(*answered).ok(), "an answer is JSON");
    } else {
        const std::string& why = answered.error().message;
        check(!why.empty(), "a refusal says why");
        if (isValidUtf8(message.windowLabel) && isValidUtf8(message.documentUrl)) {
            check(isValidUtf8(why), "a refusal is UTF-8");
        }
        check(shell.maximizeToggles == 0, "a refused call does nothing");
        if (message.json && message.json->size() > kMaxBridgeMessageBytes) {
            check(why.size() < 200, "a message too long to read is refused with a short quote");
        }
    }
    check(shell.maximizeToggles <= 1, "one call, at most one toggle");
    return answered.ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    BridgeMessage message;
    const auto firstBreak = input.find('\n');
    const auto secondBreak = firstBreak == std::string_view::npos ? firstBreak : input.find('\n', firstBreak + 1);
    if (secondBreak == std::string_view::npos) {
        message.windowLabel = input.substr(0, firstBreak);
        if (firstBreak != std::string_view::npos) message.documentUrl = input.substr(firstBreak + 1);
    } else {
        message.windowLabel = input.substr(0, firstBreak);
        message.documentUrl = input.substr(firstBreak + 1, secondBreak - firstBreak - 1);
        message.json = input.substr(secondBreak + 1);
    }
    // A closed window changes only answers that reach the shell.
    if (answer(message, false)) answer(message, true);

    // What the parser reads, the bridge's writer writes back the same.
    if (message.json) {
        if (auto value = parseJson(*message.json); value && value->is_string()) {
            auto again = parseJson(jsonString(value->get_ref<const std::string&>()));
            check(again && *again == *value, "strings read back as written");
        }
    }
    return 0;
}
