// The stand-in's browser mode: with STANDIN_WEBVIEW2_RELAY set, the web view
// is a real Chromium page. A relay on the test's side (tests/windows/relay.ts)
// drives the page through the DevTools protocol and talks to this class over
// the line of relay_link.h: what the shell does to its web view and
// controller goes out as messages, and what the page does comes back as the
// runtime's events, raised here on the UI thread. The script (script.h)
// still runs its commands, but Navigate no longer pretends to load: the
// page's own requests do.
//
// Out (stand-in to relay):
//   {"type":"hello"}                                   once connected
//   {"type":"navigate","uri":U} / {"type":"reload"} / {"type":"stop"}
//   {"type":"view","width":W,"height":H,"zoom":Z,"scale":S,"visible":B}
//                        the controller's bounds (raw pixels), zoom factor,
//                        rasterization scale and visibility, on every change
//   {"type":"post","json":J} / {"type":"post","string":T}
//                        PostWebMessageAsJson / PostWebMessageAsString
//   {"type":"script","source":S}   AddScriptToExecuteOnDocumentCreated
//   {"type":"closed"}    the controller was closed
//   {"type":"decided","id":N, ...}   the answer to a message with an id:
//       navigation-starting  "cancel":B
//       request   "response":{"status":S,"reason":R,"headers":H,"body":BASE64}
//                 or "response":null (none set: the request goes on to the
//                 network), "unfiltered":true (no filter covers it), or
//                 "error":TEXT (the response's stream could not be read)
//       new-window  "handled":B,"newWindow":B
//       download    "cancel":B,"handled":B,"path":P
// In (relay to stand-in):
//   {"type":"navigation-starting","id":N,"navigationId":M,"uri":U,
//    "userInitiated":B,"redirected":B,"frame":B,"kind":"new-document"|"reload"|"back-or-forward",
//    "headers":[[NAME,VALUE],...]}    (Frame)NavigationStarting; answered
//   {"type":"content-loading","navigationId":M,"uri":U,"errorPage":B}
//   {"type":"navigation-completed","navigationId":M,"success":B,"status":S,"error":E}
//       E: the COREWEBVIEW2_WEB_ERROR_STATUS in lower case with "-"
//       ("operation-canceled", "cannot-connect", ...), "" on success
//   {"type":"source-changed","uri":U}    a same-document navigation
//   {"type":"request","id":N,"uri":U,"method":M,"headers":[[NAME,VALUE],...],"context":C}
//       C: the resource's kind ("document", "script", "stylesheet", "image",
//       "font", "fetch", "xml-http-request", ...); WebResourceRequested when
//       a filter of the shell covers it; answered
//   {"type":"message","source":URL,"json":J}      WebMessageReceived
//   {"type":"new-window","id":N,"uri":U,"userInitiated":B}   answered
//   {"type":"download","id":N,"uri":U,"name":FILE}          answered
//   {"type":"process-failed","kind":K,"reason":R,"exitCode":X}
//       K and R as the script's process-failed command names them
//   {"type":"close-window"}     the test closes the shell's window (WM_CLOSE),
//                               as the script's close command does
//
// Each event logs the record the script's command of the same event logs
// (navigation-starting, response and header, web-message, new-window-requested,
// download-starting, process-failed), so one reader serves both modes.
#pragma once

#include <string>

#include "com_ref.h"
#include "com_object.h"
#include "relay_link.h"

namespace standin {

class Controller;
class WebView;

class BrowserPage {
public:
    static BrowserPage& instance();
    // Whether this process runs in browser mode.
    static bool active();

    // The newest controller is the one the page belongs to.
    void attach(Controller& controller);
    void navigate(const std::wstring& uri);
    void reload();
    void stop();
    void post(const std::wstring& text, bool asJson);
    void addScript(const std::wstring& source);
    void viewChanged(Controller& controller);
    void closed(Controller& controller);

private:
    void receive(const RelayMessage& message);
    void answer(const RelayMessage& message, RelayMessage fields);
    void navigationStarting(const RelayMessage& message);
    void request(const RelayMessage& message);
    void newWindow(const RelayMessage& message);
    void download(const RelayMessage& message);
    void processFailed(const RelayMessage& message);
    void sendView();
    WebView* webView() const;

    ComRef<ICoreWebView2Controller3> controller_;
    bool connected_ = false;
};

}  // namespace standin
