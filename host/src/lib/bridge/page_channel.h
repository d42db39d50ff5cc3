// The page's side of the command bridge (page_channel.js): the script each
// shell runs at the start of every document, which has the channel's
// postMessage send a call as JSON text it wrote itself, or refuse it at once.
#pragma once

#include <string>
#include <string_view>

namespace solitaire {

// How the web view's channel answers a posted message.
enum class ChannelReplies {
    // postMessage returns a promise of the reply (WebKitGTK); a refused call
    // gets a rejected one.
    promise,
    // The reply comes as a message back and postMessage returns nothing
    // (WebView2); a refused call throws.
    message,
};

// The script, for a channel that the JavaScript expression `channel` names
// ("window.chrome.webview"), with the host's own limits on a message.
std::string pageChannelScript(std::string_view channel, ChannelReplies replies);

}  // namespace solitaire
