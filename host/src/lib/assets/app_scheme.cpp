#include "app_scheme.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace solitaire {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The scheme of an absolute URL, lower-cased, and what follows its colon;
// nothing when the URL does not start with a scheme.
std::optional<std::pair<std::string, std::string_view>> splitScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url.front())) ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar)) {
        return std::nullopt;
    }
    return std::pair{lowered(url.substr(0, colon)), url.substr(colon + 1)};
}

}  // namespace

std::string appUrl(std::string_view relative, std::string_view pageOrigin) {
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    std::string url(pageOrigin);
    url.append("/").append(relative);
    return url;
}

std::string schemeUrl(std::string_view url, std::string_view pageOrigin) {
    // Exactly the origin, then the path, query or fragment, or nothing: a
    // longer host ("solitaire.localhost.example") or a port is another origin.
    const bool atOrigin = url.starts_with(pageOrigin) &&
                          (url.size() == pageOrigin.size() ||
                           std::string_view("/?#").find(url[pageOrigin.size()]) != std::string_view::npos);
    if (!atOrigin) return std::string(url);
    std::string mapped(kAppSchemeOrigin);
    mapped.append(url.substr(pageOrigin.size()));
    return mapped;
}

std::string originOf(std::string_view url) {
    auto split = splitScheme(url);
    if (!split) return {};
    // A blob URL carries the origin of the page that made it. Only one level:
    // a blob URL inside another names no page, so its origin is opaque, and
    // the page that builds the URL cannot make this walk any longer.
    if (split->first == "blob") {
        split = splitScheme(split->second);
        if (!split || split->first == "blob") return {};
    }
    const auto& [scheme, afterColon] = *split;
    std::string_view rest = afterColon;
    if (!rest.starts_with("//")) return {};
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.empty()) return {};
    return scheme + "://" + lowered(authority);
}

bool isAppNavigation(std::string_view url, std::string_view pageOrigin) {
    return originOf(url) == pageOrigin;
}

}  // namespace solitaire
