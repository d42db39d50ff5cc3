#include "app_scheme.h"

#include <algorithm>
#include <cctype>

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

}  // namespace

std::string appUrl(std::string_view relative) {
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    std::string url(kAppSchemeOrigin);
    url.append("/").append(relative);
    return url;
}

std::string originOf(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url.front())) ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar)) {
        return {};
    }
    const std::string scheme = lowered(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    // A blob URL carries the origin of the page that made it.
    if (scheme == "blob") return originOf(rest);
    if (!rest.starts_with("//")) return {};
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.empty()) return {};
    return scheme + "://" + lowered(authority);
}

bool isAppNavigation(std::string_view url) {
    if (url == "about:blank" || url == "about:srcdoc") return true;
    return originOf(url) == kAppSchemeOrigin;
}

}  // namespace solitaire
