// The pages and the bridge: every request at the pages' origin answered from
// the bundle, and every web message answered once.
#include <shlwapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "asset_server.h"
#include "bridge_message.h"
#include "guarded_answer.h"
#include "log.h"
#include "page_channel.h"
#include "shell_window.h"
#include "wide_text.h"

namespace solitaire::win32 {

namespace {

std::string headerLines(const AppResponse& response) {
    std::string lines;
    for (const auto& [name, value] : response.headers) {
        if (!lines.empty()) lines += "\r\n";
        lines += name + ": " + value;
    }
    return lines;
}

const wchar_t* reasonPhrase(int status) {
    switch (status) {
        case 200: return L"OK";
        case 404: return L"Not Found";
        case 500: return L"Internal Server Error";
        default: return L"";
    }
}

}  // namespace

// A request left without a response goes on to the network (WebView2.idl,
// ICoreWebView2WebResourceRequestedEventArgs::Response: "if this object is
// set", the request "is completed with" it), and solitaire.localhost is
// this machine's loopback interface: whatever listens on its port 80 would
// answer in the game's own origin. So every way out of here sets one, the prepared 500
// where the real one cannot be had (as the GTK shell finishes such a
// request with an error).
void Win32Shell::onResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    try {
        ComPtr<ICoreWebView2WebResourceRequest> request;
        CoTaskString uri;
        if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put()))) {
            logError("a request could not be read");
            return answerUnbuilt(args);
        }
        const std::string url = uri.utf8();
        const AppResponse reply = guardedSchemeAnswer([&] { return serve_(url, *context_); }, context_->pageOrigin);

        // The stream holds its own copy of the body.
        auto body = ComPtr<IStream>::adopt(SHCreateMemStream(reply.body.empty() ? nullptr : reply.body.data(),
                                                             static_cast<UINT>(reply.body.size())));
        if (!body) {
            logError([&] { return "the response to " + url + " could not be made: out of memory"; });
            return answerUnbuilt(args);
        }
        ComPtr<ICoreWebView2WebResourceResponse> response;
        const std::wstring headers = toWide(headerLines(reply));
        const HRESULT made =
            environment_ ? environment_->CreateWebResourceResponse(body.get(), reply.status, reasonPhrase(reply.status),
                                                                   headers.c_str(), response.put())
                         : E_UNEXPECTED;
        if (FAILED(made) || !response) {
            logError([&] { return "the response to " + url + " could not be made: " + hresultText(made); });
            return answerUnbuilt(args);
        }
        if (FAILED(args->put_Response(response.get()))) answerUnbuilt(args);
    } catch (...) {
        answerUnbuilt(args);
    }
}

// Status 500 and no content: one object for every such request, so it has
// no stream, whose read position one request would use up for the next
// (WebView2.idl, ICoreWebView2WebResourceResponse::Content: null means no
// content data).
HRESULT Win32Shell::prepareUnbuiltAnswer() {
    unbuiltAnswer_.reset();
    const AppResponse answer = plainErrorResponse(context_->pageOrigin, "", "");
    const std::wstring headers = toWide(headerLines(answer));
    const HRESULT made = environment_->CreateWebResourceResponse(nullptr, answer.status, reasonPhrase(answer.status),
                                                                 headers.c_str(), unbuiltAnswer_.put());
    if (SUCCEEDED(made) && !unbuiltAnswer_) return E_POINTER;
    return made;
}

void Win32Shell::answerUnbuilt(ICoreWebView2WebResourceRequestedEventArgs* args) noexcept {
    if (unbuiltAnswer_) args->put_Response(unbuiltAnswer_.get());
}

// chrome.webview.postMessage({id, family, command, args}) then posts the
// call as JSON text, and every document's scripts run after it. The
// runtime applies it to the documents loaded after this call.
void Win32Shell::addPageChannel(Window& win) {
    const std::wstring script = toWide(pageChannelScript("window.chrome.webview", ChannelReplies::message));
    if (FAILED(win.view->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr))) {
        logError("the page's side of the bridge could not be added");
    }
}

void Win32Shell::onWebMessage(Window& win, ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoTaskString source;
    CoTaskString json;
    args->get_Source(source.put());
    // The page's side of the bridge posts text; anything else the page
    // posted past it is refused unread.
    const bool isText = SUCCEEDED(args->TryGetWebMessageAsString(json.put()));
    const std::string document = source.utf8();
    const std::string text = json.utf8();
    const std::optional<std::string_view> posted =
        isText ? std::optional<std::string_view>(text) : std::nullopt;
    const Result<std::string> answer = guardedBridgeAnswer([&]() -> Result<std::string> {
        if (win.hwnd == nullptr) return fail("the window is closing");
        return answerBridgeMessage(*win.bridge, BridgeMessage{
                                                    .windowLabel = win.config.label,
                                                    .documentUrl = document,
                                                    .json = posted,
                                                });
    });
    if (!answer) logDebug([&] { return answer.error().message; });
    if (win.view) win.view->PostWebMessageAsJson(toWide(bridgeReplyJson(posted, answer)).c_str());
}

}  // namespace solitaire::win32
