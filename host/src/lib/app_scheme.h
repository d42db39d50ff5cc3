// How the application's own pages are addressed: a custom URL scheme whose
// only host is localhost. The page's origin is that scheme and host.
#pragma once

#include <string>
#include <string_view>

namespace solitaire {

inline constexpr std::string_view kAppSchemeName = "solitaire";
inline constexpr std::string_view kAppSchemeOrigin = "solitaire://localhost";
inline constexpr std::string_view kMainWindowLabel = "main";

// The absolute URL of a page given relative to the scheme's root
// ("index.html" -> "solitaire://localhost/index.html").
std::string appUrl(std::string_view relative);

// The origin ("scheme://host[:port]") of an absolute URL, lower-cased in the
// scheme and host; empty when the URL has no authority to speak of (opaque
// URLs such as "about:blank" or "data:..."). A blob URL has the origin of the
// URL inside it, unless that is a blob URL too (then it is opaque). Takes
// time linear in the URL's length, whatever the URL.
std::string originOf(std::string_view url);

// Whether a frame of the web view may navigate to `url`: only the
// application's own pages, and the empty documents that inherit their
// parent's origin.
bool isAppNavigation(std::string_view url);

}  // namespace solitaire
