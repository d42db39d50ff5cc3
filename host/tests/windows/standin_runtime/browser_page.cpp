#include "browser_page.h"

#include <array>
#include <cstdint>
#include <vector>

#include "controller.h"
#include "event_args.h"
#include "log.h"
#include "records.h"
#include "settings.h"
#include "web_resource.h"
#include "webview.h"

namespace standin {
namespace {

struct ContextName {
    const char* name;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
};

// The DevTools protocol's resource types (Network.ResourceType) as the
// relay names them, and the runtime's contexts they are.
constexpr ContextName kContexts[] = {
    {"document", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
    {"stylesheet", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET},
    {"image", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE},
    {"media", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA},
    {"font", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT},
    {"script", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT},
    {"xml-http-request", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST},
    {"fetch", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
    {"text-track", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK},
    {"event-source", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE},
    {"websocket", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET},
    {"manifest", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST},
    {"signed-exchange", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SIGNED_EXCHANGE},
    {"ping", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_PING},
    {"csp-violation-report", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_CSP_VIOLATION_REPORT},
};

COREWEBVIEW2_WEB_RESOURCE_CONTEXT contextNamed(const std::string& name) {
    for (const auto& known : kContexts) {
        if (name == known.name) return known.context;
    }
    return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER;
}

struct ErrorName {
    const char* name;
    COREWEBVIEW2_WEB_ERROR_STATUS status;
};

constexpr ErrorName kErrors[] = {
    {"operation-canceled", COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED},
    {"cannot-connect", COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT},
    {"connection-aborted", COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED},
    {"connection-reset", COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET},
    {"disconnected", COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED},
    {"host-name-not-resolved", COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED},
    {"timeout", COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT},
    {"server-unreachable", COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE},
    {"error-http-invalid-server-response", COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE},
    {"redirect-failed", COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED},
    {"unexpected-error", COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR},
};

COREWEBVIEW2_WEB_ERROR_STATUS errorNamed(const std::string& name) {
    for (const auto& known : kErrors) {
        if (name == known.name) return known.status;
    }
    return COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
}

COREWEBVIEW2_NAVIGATION_KIND kindNamed(const std::string& name) {
    if (name == "reload") return COREWEBVIEW2_NAVIGATION_KIND_RELOAD;
    if (name == "back-or-forward") return COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD;
    return COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
}

HeaderList headerList(const RelayMessage& message) {
    HeaderList headers;
    if (!message.contains("headers")) return headers;
    for (const auto& pair : message.at("headers")) {
        headers.emplace_back(wide(pair.at(0).get<std::string>()), wide(pair.at(1).get<std::string>()));
    }
    return headers;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += {kDigits[n >> 18], kDigits[(n >> 12) & 63], kDigits[(n >> 6) & 63], kDigits[n & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = bytes[i] << 16;
        text += {kDigits[n >> 18], kDigits[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += {kDigits[n >> 18], kDigits[(n >> 12) & 63], kDigits[(n >> 6) & 63], '='};
    }
    return text;
}

std::wstring text(const RelayMessage& message, const char* key) {
    return message.contains(key) ? wide(message.at(key).get<std::string>()) : std::wstring();
}

bool truth(const RelayMessage& message, const char* key) {
    return message.contains(key) && message.at(key).get<bool>();
}

}  // namespace

BrowserPage& BrowserPage::instance() {
    static BrowserPage page;
    return page;
}

bool BrowserPage::active() {
    static const bool named = relayNamed();
    return named;
}

void BrowserPage::attach(Controller& controller) {
    controller_ = controller.self();
    if (!connected_) {
        connected_ = connectRelay([this](const RelayMessage& message) { receive(message); });
        if (connected_) sendToRelay({{"type", "hello"}});
    }
    sendView();
}

void BrowserPage::navigate(const std::wstring& uri) { sendToRelay({{"type", "navigate"}, {"uri", utf8(uri)}}); }
void BrowserPage::reload() { sendToRelay({{"type", "reload"}}); }
void BrowserPage::stop() { sendToRelay({{"type", "stop"}}); }

void BrowserPage::post(const std::wstring& text, bool asJson) {
    sendToRelay({{"type", "post"}, {asJson ? "json" : "string", utf8(text)}});
}

void BrowserPage::addScript(const std::wstring& source) {
    sendToRelay({{"type", "script"}, {"source", utf8(source)}});
}

void BrowserPage::viewChanged(Controller& controller) {
    if (controller_.get() == controller.get()) sendView();
}

void BrowserPage::closed(Controller& controller) {
    if (controller_.get() == controller.get()) sendToRelay({{"type", "closed"}});
}

void BrowserPage::sendView() {
    if (!controller_) return;
    const Controller& c = Controller::from(controller_.get());
    const RECT bounds = c.bounds();
    sendToRelay({{"type", "view"},
                 {"width", bounds.right - bounds.left},
                 {"height", bounds.bottom - bounds.top},
                 {"zoom", c.zoomFactor()},
                 {"scale", c.rasterizationScale()},
                 {"visible", c.visible()}});
}

WebView* BrowserPage::webView() const {
    if (!controller_) return nullptr;
    const Controller& c = Controller::from(controller_.get());
    return c.webView() && !c.closed() ? &WebView::from(c.webView()) : nullptr;
}

void BrowserPage::answer(const RelayMessage& message, RelayMessage fields) {
    fields["type"] = "decided";
    fields["id"] = message.at("id");
    sendToRelay(fields);
}

void BrowserPage::receive(const RelayMessage& message) {
    const std::string type = message.at("type").get<std::string>();
    if (type == "hang-up") {
        logLine({"relay", "hung-up"});
        return;
    }
    WebView* view = webView();
    if (!view) {
        // A page without a web view is answered as if no handler looked at it.
        logLine({"relay", "no-web-view", type});
        if (message.contains("id")) answer(message, {{"unfiltered", true}, {"cancel", false}});
        return;
    }
    // Held: a handler may let go of the controller, and with it the web view.
    ComRef<ICoreWebView2_4> held(view->get());
    if (type == "navigation-starting") {
        navigationStarting(message);
    } else if (type == "content-loading") {
        view->setSource(text(message, "uri"));
        ComRef<ICoreWebView2ContentLoadingEventArgs> args =
            ContentLoadingArgs::create(truth(message, "errorPage"), message.at("navigationId").get<UINT64>());
        view->raiseContentLoading(args.get());
        logRecord({"content-loading", "url=" + utf8(text(message, "uri")), flag("error-page", truth(message, "errorPage"))});
    } else if (type == "navigation-completed") {
        const bool success = truth(message, "success");
        const std::string error = message.value("error", std::string());
        const int status = message.value("status", 0);
        ComRef<ICoreWebView2NavigationCompletedEventArgs2> args = NavigationCompletedArgs::create(
            success, success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : errorNamed(error),
            message.at("navigationId").get<UINT64>(), status);
        view->raiseNavigationCompleted(reinterpret_cast<ICoreWebView2NavigationCompletedEventArgs*>(args.get()));
        logRecord({"navigation-completed", flag("success", success), "status=" + std::to_string(status),
                   "error=" + error});
    } else if (type == "source-changed") {
        view->setSource(text(message, "uri"));
    } else if (type == "request") {
        request(message);
    } else if (type == "message") {
        if (!Settings::from(view->settings()).isOn(Setting::IsWebMessageEnabled)) return;
        const std::wstring source = text(message, "source");
        const std::wstring json = text(message, "json");
        ComRef<ICoreWebView2WebMessageReceivedEventArgs> args = WebMessageReceivedArgs::create(source, json);
        logRecord({"web-message", "source=" + utf8(source), "json=" + utf8(json)});
        view->raiseWebMessageReceived(args.get());
    } else if (type == "new-window") {
        newWindow(message);
    } else if (type == "download") {
        download(message);
    } else if (type == "process-failed") {
        processFailed(message);
    } else if (type == "close-window") {
        // The test's hand on the window's close button, as the script's close.
        const Controller& c = Controller::from(controller_.get());
        PostMessageW(GetAncestor(c.parent(), GA_ROOT), WM_CLOSE, 0, 0);
        logLine({"close"});
    } else {
        logLine({"failure", "relay", "unknown message: " + type});
    }
}

void BrowserPage::navigationStarting(const RelayMessage& message) {
    const std::wstring uri = text(message, "uri");
    const bool frame = truth(message, "frame");
    const auto kind = kindNamed(message.value("kind", std::string()));
    ComRef<ICoreWebView2NavigationStartingEventArgs3> args =
        NavigationStartingArgs::create(uri, truth(message, "userInitiated"), message.at("navigationId").get<UINT64>(),
                                       kind, truth(message, "redirected"), headerList(message));
    answer(message, {{"cancel", webView()->startNavigation(args.get(), frame)}});
}

void BrowserPage::request(const RelayMessage& message) {
    const std::wstring uri = text(message, "uri");
    const auto context = contextNamed(message.value("context", std::string()));
    WebView* view = webView();
    if (!view->filtered(uri, context)) {
        answer(message, {{"unfiltered", true}});
        return;
    }
    ComRef<ICoreWebView2WebResourceRequestedEventArgs> args =
        WebResourceRequestedArgs::create(uri, context, text(message, "method"), headerList(message));
    view->raiseWebResourceRequested(args.get());
    WebResourceRequestedArgs::from(args.get()).deferral->whenSettled([this, args, uri, message] {
        const ComRef<ICoreWebView2WebResourceResponse>& response = WebResourceRequestedArgs::from(args.get()).response;
        std::vector<std::uint8_t> body;
        const bool read = logResponse(uri, response, &body);
        if (!response) {
            answer(message, {{"response", nullptr}});
        } else if (!read) {
            answer(message, {{"error", "the response's content could not be read"}});
        } else {
            const WebResourceResponse& r = WebResourceResponse::from(response.get());
            answer(message, {{"response",
                              {{"status", r.status()},
                               {"reason", utf8(r.reason())},
                               {"headers", utf8(r.headers())},
                               {"body", base64(body)}}}});
        }
    });
}

void BrowserPage::newWindow(const RelayMessage& message) {
    webView()->requestNewWindow(text(message, "uri"), truth(message, "userInitiated"),
                                [this, message](const NewWindowRequestedArgs& state) {
                                    answer(message, {{"handled", state.handled},
                                                     {"newWindow", static_cast<bool>(state.newWindow)}});
                                });
}

void BrowserPage::download(const RelayMessage& message) {
    webView()->startDownload(text(message, "uri"), text(message, "name"),
                             [this, message](const DownloadStartingArgs& state) {
                                 answer(message, {{"cancel", state.cancel},
                                                  {"handled", state.handled},
                                                  {"path", utf8(state.resultFilePath())}});
                             });
}

void BrowserPage::processFailed(const RelayMessage& message) {
    const std::string kindName = message.value("kind", std::string());
    const auto kind = processFailedKind(kindName);
    const std::string reasonName = message.value("reason", std::string("unexpected"));
    const auto reason = processFailedReason(reasonName);
    if (!kind || !reason) {
        logLine({"failure", "relay", "unknown process failure: " + message.dump()});
        return;
    }
    ComRef<ICoreWebView2ProcessFailedEventArgs2> args =
        ProcessFailedArgs::create(*kind, *reason, message.value("exitCode", 1), std::wstring());
    logRecord({"process-failed", "kind=" + kindName, "reason=" + reasonName});
    webView()->raiseProcessFailed(reinterpret_cast<ICoreWebView2ProcessFailedEventArgs*>(args.get()));
}

}  // namespace standin
