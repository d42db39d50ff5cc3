// Where the tests find the game, the stand-in runtime and the front end's
// export (compiled in as paths of the build machine), as this process under
// Wine sees them, and the text conversions between them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "wide_text.h"

namespace shell_tests {

inline std::string utf8(std::wstring_view text) { return solitaire::win32::toUtf8(text); }
inline std::wstring wide(std::string_view text) { return solitaire::win32::toWide(text); }

// A path of the build machine as Wine shows it: "/a/b" -> "Z:\a\b".
// The page the game opens, at the origin its web view shows the pages at.
inline constexpr const char* kHome = "http://solitaire.localhost/index.html";

std::wstring windowsPath(std::string_view unixPath);

std::wstring gameProgram();         // solitaire.exe, with WebView2Loader.dll beside it
std::wstring standinRuntimeFolder();  // holds EBWebView\x64\EmbeddedBrowserWebView.dll
std::wstring frontEndExport();      // out/
// A new, empty folder for one run of the game, named after the running test.
std::filesystem::path scratchFolder();

std::vector<char> readFile(const std::filesystem::path& path);

}  // namespace shell_tests
