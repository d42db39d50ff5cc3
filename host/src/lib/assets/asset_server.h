// The handler of the application scheme: every request of the web view for
// "solitaire://localhost/..." is answered here, from the asset bundle.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_config.h"
#include "app_context.h"
#include "app_scheme.h"
#include "asset_bundle.h"

namespace solitaire {

struct AppResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order set
    Bytes body;

    // The first header of that name (ASCII letter case ignored), or nothing.
    std::optional<std::string_view> header(std::string_view name) const;
};

// Answers the request for `url`; only the URL matters, not the method,
// headers or body. The URL is cut at the first "?" or "#", the prefix
// "solitaire://localhost" removed (a URL without it asks for the home page),
// and the rest looked up with its fallbacks (lookupAsset). Found: 200 with
// Access-Control-Allow-Origin (`pageOrigin`, the page's) and Content-Type
// (contentTypeFor the bytes and the normalised path), and, when `security`
// sets a policy and the answer is an HTML document (Content-Type
// "text/html", which is what the engine renders as a page),
// Content-Security-Policy with it. Not found: 500, "text/plain", body
// "asset not found: " + the normalised path. Keeps no state between calls.
AppResponse serveAppRequest(const AssetBundle& bundle, std::string_view url, const SecurityConfig& security,
                            std::string_view pageOrigin = kAppSchemeOrigin);

// Status 500, "text/plain", body `what` + `detail`, for a page at
// `pageOrigin`: the scheme's answer when it has no asset to give.
AppResponse plainErrorResponse(std::string_view pageOrigin, std::string_view what, std::string_view detail);

// Answers one request of a shell's web view, given its full URL.
using SchemeHandler = std::function<AppResponse(std::string_view url, const AppContext& context)>;

// The program's own answer: the request, at the context's page origin,
// mapped to the scheme (schemeUrl) and answered from the context's bundle
// with its security setting.
AppResponse serveFromBundle(std::string_view url, const AppContext& context);

}  // namespace solitaire
