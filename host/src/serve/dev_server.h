// The loopback HTTP front of the application scheme, for development and
// browser tests: a request for /path?query is answered exactly as the window
// would answer "solitaire://localhost/path?query".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app_config.h"
#include "asset_bundle.h"
#include "result.h"

namespace solitaire::serve {

// The port named by `text`: decimal digits only, 1 to 65535.
Result<std::uint16_t> parsePort(const std::string& text);

// Serves `bundle` on 127.0.0.1:`port` until the process ends, answering as
// the window does with `security` (serveAppRequest), and calling `listening`
// once the port is bound. Fails at once when the port cannot be bound (for
// example because it is taken).
Result<void> serveOnLoopback(const AssetBundle& bundle, const SecurityConfig& security, std::uint16_t port,
                             const std::function<void()>& listening = {});

}  // namespace solitaire::serve
