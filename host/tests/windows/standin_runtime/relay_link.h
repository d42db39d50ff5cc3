// The line to the relay of the browser mode (browser_page.h): one TCP
// connection over loopback to STANDIN_WEBVIEW2_RELAY ("127.0.0.1:PORT"),
// carrying one JSON object per line, UTF-8, each way. A thread of its own
// reads; every message read is handed to the UI thread's message loop, so
// the stand-in's objects are only ever touched there, as the runtime's are.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

namespace standin {

using RelayMessage = nlohmann::json;

// Whether the program's environment names a relay.
bool relayNamed();

// Connects, on the UI thread, once; `receive` then gets every message on
// that thread. False (and a "failure relay" log line) when the relay cannot
// be reached. When the relay hangs up, `receive` gets {"type":"hang-up"}.
bool connectRelay(std::function<void(const RelayMessage&)> receive);

// Writes one message; false when the line is down.
bool sendToRelay(const RelayMessage& message);

}  // namespace standin
