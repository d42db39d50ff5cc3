#include "start_failure.h"

#include "wide_text.h"

namespace solitaire::win32 {

namespace {

constexpr const char* kGetTheRuntime =
    "Get the Evergreen Runtime from https://developer.microsoft.com/microsoft-edge/webview2/ "
    "and start the game again.";

}  // namespace

StartFailure classifyStartFailure(HRESULT result) {
    // "Path not found" where a runtime folder is configured (by policy or
    // environment) but missing.
    if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
        return StartFailure::RuntimeMissing;
    }
    if (result == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED)) return StartFailure::RuntimeRemoved;
    if (result == E_ACCESSDENIED || result == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ||
        result == HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)) {
        return StartFailure::FolderUnusable;
    }
    if (busyFolder(result)) return StartFailure::FolderInUse;
    if (result == HRESULT_FROM_WIN32(ERROR_DISK_FULL)) return StartFailure::DiskFull;
    return StartFailure::Other;
}

bool busyFolder(HRESULT result) { return result == HRESULT_FROM_WIN32(ERROR_BUSY); }

std::string startFailureMessage(HRESULT result, std::string_view step, std::wstring_view folder) {
    switch (classifyStartFailure(result)) {
        case StartFailure::RuntimeMissing:
            return std::string("The Microsoft Edge WebView2 Runtime is not installed, and the game needs it to show "
                               "its window. ") +
                   kGetTheRuntime;
        case StartFailure::RuntimeRemoved:
            return std::string("The Microsoft Edge WebView2 Runtime that the game was using has been removed. ") +
                   kGetTheRuntime;
        case StartFailure::FolderUnusable:
            return "The game could not make its data folder " + toUtf8(folder) + " (" + hresultText(result) +
                   "). Check that this folder can be created and written to, then start the game again.";
        case StartFailure::FolderInUse:
            return "The game's data folder " + toUtf8(folder) +
                   " is in use by another program. Close any other copy of the game, then start it again.";
        case StartFailure::DiskFull:
            return "The disk is full, so the game's web view could not start. Free some disk space, then start the "
                   "game again.";
        case StartFailure::Other: break;
    }
    return "The game's web view (Microsoft Edge WebView2) could not be started: " + std::string(step) +
           " failed with " + hresultText(result) + ".";
}

}  // namespace solitaire::win32
