// How the application's own pages are addressed: a custom URL scheme whose
// only host is localhost. A web view that takes custom schemes as they are
// (WebKitGTK) shows the pages at that origin; one that reaches a custom
// scheme only over HTTP (WebView2) shows them at the host "<scheme>.localhost",
// and its shell maps each request back to the scheme before the handler sees
// it (schemeUrl). Either way, the page's origin is the one its shell uses.
#pragma once

#include <string>
#include <string_view>

namespace solitaire {

inline constexpr std::string_view kAppSchemeName = "solitaire";
inline constexpr std::string_view kAppSchemeOrigin = "solitaire://localhost";
inline constexpr std::string_view kAppHttpOrigin = "http://solitaire.localhost";
inline constexpr std::string_view kMainWindowLabel = "main";

// The absolute URL of a page given relative to the pages' root
// ("index.html" -> "solitaire://localhost/index.html").
std::string appUrl(std::string_view relative, std::string_view pageOrigin = kAppSchemeOrigin);

// A request URL of a web view that shows the pages at `pageOrigin`, as the
// scheme's handler takes it: "http://solitaire.localhost/a?b" becomes
// "solitaire://localhost/a?b". A URL of any other origin stays as it is
// (the handler answers it with the home page).
std::string schemeUrl(std::string_view url, std::string_view pageOrigin);

// The origin ("scheme://host[:port]") of an absolute URL, lower-cased in the
// scheme and host; empty when the URL has no authority to speak of (opaque
// URLs such as "about:blank" or "data:..."). A blob URL has the origin of the
// URL inside it, unless that is a blob URL too (then it is opaque). Takes
// time linear in the URL's length, whatever the URL.
std::string originOf(std::string_view url);

// Whether a frame of the web view may navigate to `url`: only to the
// application's own pages. about:blank and about:srcdoc are refused too:
// the top frame would be left blank (WebKit takes it to either), the game
// puts no page in a frame, and WebKitGTK's decision does not say which
// frame navigates.
bool isAppNavigation(std::string_view url, std::string_view pageOrigin = kAppSchemeOrigin);

}  // namespace solitaire
