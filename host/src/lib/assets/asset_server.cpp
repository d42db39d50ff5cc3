#include "asset_server.h"

#include "app_scheme.h"
#include "asset_lookup.h"
#include "content_type.h"

namespace solitaire {
namespace {

// The type of the answers the engine renders as documents, the ones a
// content-security policy governs.
constexpr std::string_view kHtmlType = "text/html";

bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string_view rawPathOf(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    if (!url.starts_with(kAppSchemeOrigin)) return {};
    url.remove_prefix(kAppSchemeOrigin.size());
    return url;
}

}  // namespace

std::optional<std::string_view> AppResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name)) return std::string_view(value);
    }
    return std::nullopt;
}

AppResponse plainErrorResponse(std::string_view pageOrigin, std::string_view what, std::string_view detail) {
    AppResponse response;
    response.status = 500;
    response.headers.reserve(2);
    response.headers.emplace_back("Access-Control-Allow-Origin", pageOrigin);
    response.headers.emplace_back("Content-Type", "text/plain");
    response.body.reserve(what.size() + detail.size());
    response.body.insert(response.body.end(), what.begin(), what.end());
    response.body.insert(response.body.end(), detail.begin(), detail.end());
    return response;
}

AppResponse serveAppRequest(const AssetBundle& bundle, std::string_view url, const SecurityConfig& security,
                            std::string_view pageOrigin) {
    auto asset = lookupAsset(bundle, rawPathOf(url));
    if (!asset) return plainErrorResponse(pageOrigin, "asset not found: ", asset.error().path);

    AppResponse response;
    response.headers.reserve(3);
    response.headers.emplace_back("Access-Control-Allow-Origin", pageOrigin);
    response.status = 200;
    const std::string_view type = contentTypeFor(asset->bytes, asset->path);
    response.headers.emplace_back("Content-Type", type);
    if (security.contentSecurityPolicy && type == kHtmlType) {
        response.headers.emplace_back("Content-Security-Policy", *security.contentSecurityPolicy);
    }
    response.body = std::move(asset->bytes);
    return response;
}

AppResponse serveFromBundle(std::string_view url, const AppContext& context) {
    return serveAppRequest(*context.bundle, schemeUrl(url, context.pageOrigin), context.config.security,
                           context.pageOrigin);
}

}  // namespace solitaire
