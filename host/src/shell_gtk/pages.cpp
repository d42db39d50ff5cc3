// The pages and the bridge: every request of the application's scheme
// answered from the bundle, and every script message answered once.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge_message.h"
#include "gtk_shell.h"
#include "guarded_answer.h"
#include "log.h"
#include "page_channel.h"
#include "shell_window.h"
#include "web_engine.h"

namespace solitaire::gtk {

// Where the page's script messages arrive:
// window.webkit.messageHandlers.solitaire.postMessage({family, command, args}),
// which page_channel.js turns into JSON text before it is posted.
constexpr const char* kBridgeChannel = "solitaire";

namespace {

void addDocumentStartScript(WebKitUserContentManager* content, const char* source,
                            WebKitUserContentInjectedFrames frames) {
    WebKitUserScript* script = webkit_user_script_new(source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                      nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace


void GtkShell::setUpBridge(Window& win) {
    win.content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
    g_signal_connect(win.content.get(), signal.c_str(), G_CALLBACK(scriptMessageThunk), &win);
    webkit_user_content_manager_register_script_message_handler_with_reply(win.content.get(),
                                                                           kBridgeChannel, nullptr);
    win.bridge = std::make_unique<CommandBridge>(*context_, *this);
    declareEngineLimits(win.content.get());
    // Every frame can reach the channel, so every frame gets its page side;
    // it runs before any other script, the tests' own included.
    const std::string channel =
        pageChannelScript(std::string("window.webkit.messageHandlers.") + kBridgeChannel, ChannelReplies::promise);
    addDocumentStartScript(win.content.get(), channel.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    if (!options_.documentStartScript.empty()) {
        addDocumentStartScript(win.content.get(), options_.documentStartScript.c_str(),
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
    }
}


void GtkShell::schemeThunk(WebKitURISchemeRequest* request, gpointer self) {
    try {
        static_cast<GtkShell*>(self)->onSchemeRequest(request);
    } catch (...) {
        // Even the failure response could not be built (memory ran out):
        // the request still ends, as a failed load.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the request could not be answered");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    }
}

// Everything that can throw happens before the request is finished, so a
// request is finished exactly once: here or, failing that, in the thunk.
void GtkShell::onSchemeRequest(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    AppResponse reply = guardedSchemeAnswer([&] { return serve_(uri != nullptr ? uri : "", *context_); },
                                            context_->pageOrigin);

    // The body moves into a GBytes that frees it when WebKit has read it.
    auto* body = new std::vector<std::uint8_t>(std::move(reply.body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, body));
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);

    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [name, value] : reply.headers) {
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
        }
    }
    // The response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The reply to one script message, sent exactly once: the first answer
// goes to the page, later ones are dropped, and a call that ends without
// one (an exception on the way) is answered with an error, so the page's
// promise always settles.
class GtkShell::OneReply {
public:
    explicit OneReply(WebKitScriptMessageReply* reply) : reply_(reply) {}
    ~OneReply() { error("the host could not answer the command"); }
    OneReply(const OneReply&) = delete;
    OneReply& operator=(const OneReply&) = delete;

    void value(JSCValue* value) noexcept {
        if (!std::exchange(sent_, true)) webkit_script_message_reply_return_value(reply_, value);
    }
    void error(const char* message) noexcept {
        if (!std::exchange(sent_, true)) webkit_script_message_reply_return_error_message(reply_, message);
    }

private:
    WebKitScriptMessageReply* reply_;
    bool sent_ = false;
};

gboolean GtkShell::scriptMessageThunk(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer raw) {
    auto* win = static_cast<Window*>(raw);
    OneReply once(reply);
    try {
        win->shell->onScriptMessage(*win, message, once);
    } catch (...) {
        // `once` answers with an error as it goes.
    }
    return TRUE;
}

void GtkShell::onScriptMessage(Window& win, JSCValue* message, OneReply& reply) {
    JSCContext* js = jsc_value_get_context(message);
    Result<std::string> answer = guardedBridgeAnswer([&]() -> Result<std::string> {
        if (win.view == nullptr) return fail("the window is closing");
        // The page's side of the bridge posts every call as JSON text, which
        // goes to the bridge as it is, checked by the same code on every
        // platform. Anything else (posted past that side) is refused there
        // unread.
        const GBytesPtr text(jsc_value_is_string(message) ? jsc_value_to_string_as_bytes(message) : nullptr);
        jsc_context_clear_exception(js);
        std::optional<std::string_view> json;
        if (text) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(text.get(), &size));
            json = std::string_view(data != nullptr ? data : "", size);
        }
        // The sender's document is the view's current one. WebKitGTK 4.1
        // hands a script message over with its value and reply only, not
        // the frame or document that sent it. That is safe here because
        // the only documents that can send are the game's own: every
        // navigation of any frame away from the application's pages is
        // refused (decidePolicy), and what remains (a frame's first, empty
        // document) is of the game's own origin. What it
        // risks: a message sent just before one of the game's documents
        // gives way to another is answered as if the new one had sent it;
        // both are of the same origin.
        const char* uri = webkit_web_view_get_uri(win.view);
        const BridgeMessage posted{
            .windowLabel = win.config.label,
            .documentUrl = uri != nullptr ? uri : "",
            .json = json,
        };
        return answerBridgeMessage(*win.bridge, posted);
    });
    if (!answer) {
        logDebug([&] { return answer.error().message; });
        reply.error(answer.error().message.c_str());
        return;
    }
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(js, answer->c_str()));
    if (!value) {
        // Text the page's engine cannot read as JSON; the guard above lets
        // only valid UTF-8 through, so this is a last resort.
        jsc_context_clear_exception(js);
        reply.error("the host's answer is not valid JSON");
        return;
    }
    reply.value(value.get());
}

}  // namespace solitaire::gtk
