// Answers to the page that never throw out of a platform shell's callbacks.
// Those callbacks are called from C (GLib, WebKit): an exception cannot be
// unwound through C frames, so one escaping there ends the process. Each
// function here turns an exception into an answer the page can take, and
// the shell keeps only a last net for running out of memory while building
// even that.
#pragma once

#include <functional>
#include <string>

#include "app_scheme.h"
#include "asset_server.h"
#include "result.h"

namespace solitaire {

// The answer to a request of the application scheme: what `serve` returns;
// if it throws, status 500, "text/plain", and a body that says what failed,
// for a page at `pageOrigin`.
AppResponse guardedSchemeAnswer(const std::function<AppResponse()>& serve,
                                std::string_view pageOrigin = kAppSchemeOrigin);

// The answer to a bridge call: what `handle` returns, as JSON text or an
// error. An error instead when it throws, or when its text is not valid
// UTF-8 (a monitor's name comes from the system as it is): the page could
// not read that answer, and its promise must still settle.
Result<std::string> guardedBridgeAnswer(const std::function<Result<std::string>()>& handle);

// The current exception's message, for a log line; inside a catch block.
std::string currentExceptionText();

}  // namespace solitaire
