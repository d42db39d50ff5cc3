// Why the web view could not be had, in words for a player: what the error
// codes of environment and controller creation mean (WebView2.idl, the
// error table of CreateCoreWebView2EnvironmentWithOptions), and which of
// them are worth another try.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace solitaire::win32 {

enum class StartFailure {
    RuntimeMissing,  // no runtime found: install it
    RuntimeRemoved,  // the runtime in use was uninstalled: install it again
    FolderUnusable,  // the user data folder cannot be made (access denied, a file in its place)
    FolderInUse,     // another browser process still holds the user data folder
    DiskFull,
    Other,
};

StartFailure classifyStartFailure(HRESULT result);

// Whether a failed environment creation may succeed when simply tried
// again: the user data folder is still held by a browser process that is
// shutting down (ERROR_BUSY, WebView2Feedback #2065, #2446).
bool busyFolder(HRESULT result);

// The player's message for `result` of `step` ("creating its environment"),
// `folder` being the user data folder.
std::string startFailureMessage(HRESULT result, std::string_view step, std::wstring_view folder);

}  // namespace solitaire::win32
