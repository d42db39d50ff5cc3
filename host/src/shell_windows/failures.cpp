// When things go wrong after start-up: a lost or hung page process, loaded
// afresh within the restart budget, and the end with status 101, told to the player.
#include <string>
#include <vector>

#include "app_scheme.h"
#include "fatal.h"
#include "log.h"
#include "shell_window.h"
#include "stop_notice.h"
#include "wide_text.h"

namespace solitaire::win32 {

namespace {

const char* failureText(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
        case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: return "the browser process exited";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED: return "the page's process exited";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: return "the page stopped responding";
        default: return "a helper process exited";
    }
}

// WebView2.idl, COREWEBVIEW2_PROCESS_FAILED_REASON.
const char* reasonText(COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
    switch (reason) {
        case COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE: return "it stopped responding";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED: return "it was terminated";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED: return "it crashed";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED: return "it could not be started";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY: return "it ran out of memory";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_NORMAL_EXIT: return "it exited normally";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_ABNORMAL_EXIT: return "it exited abnormally";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_INTEGRITY_FAILURE:
            return "Windows refused a program file in it (code integrity)";
        default: return "unexpectedly";
    }
}

// What failed, for the player's message and the log: the kind, and where the
// runtime gives them (ICoreWebView2ProcessFailedEventArgs2), the reason, the
// exit code and the runtime's name for the process.
std::string failureDescription(ICoreWebView2ProcessFailedEventArgs* args, COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    std::string text = failureText(kind);
    ComPtr<ICoreWebView2ProcessFailedEventArgs2> details;
    if (FAILED(args->QueryInterface(IID_ICoreWebView2ProcessFailedEventArgs2, reinterpret_cast<void**>(details.put()))) ||
        !details) {
        return text;
    }
    COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
    int exitCode = 0;
    const bool hasReason = SUCCEEDED(details->get_Reason(&reason));
    const bool hasCode = SUCCEEDED(details->get_ExitCode(&exitCode));
    CoTaskString description;
    const std::string name = SUCCEEDED(details->get_ProcessDescription(description.put())) ? description.utf8() : "";
    std::vector<std::string> parts;
    if (hasReason) parts.emplace_back(reasonText(reason));
    if (hasCode) parts.push_back("exit code " + std::to_string(exitCode));
    if (!name.empty()) parts.push_back("process " + name);
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? ": " : ", ") + parts[i];
    return text;
}

}  // namespace

// The game in a lost process is gone either way; a fresh page deals a new
// one instead of leaving the window blank, unless the process keeps
// failing, where starting again would only loop.
void Win32Shell::onProcessFailed(Window& win, ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
    args->get_ProcessFailedKind(&kind);
    const bool browserLost = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    const bool pageLost = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
    const std::string what = failureDescription(args, kind);
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
        onPageUnresponsive(win);
        return;
    }
    if (!browserLost && !pageLost) {
        // Helper processes (GPU, utilities) are started again by the web view itself.
        logWarn([&] { return "the web view reported: " + what; });
        return;
    }
    if (win.hwnd == nullptr || failureStatus_ || startFailure_) return;
    // Only a process that really ended counts against the budget.
    if (!reloadAfterLoss(what)) return;
    win.hang.reset();
    if (browserLost) {
        // Every web view of the environment went with it: they are made
        // again in a new environment, once this event has returned.
        PostMessageW(win.hwnd, kRecreateMessage, 0, 0);
        return;
    }
    loadHome(win);
}

// A hung page is waited for (see hang_policy.h); one that stays hung is
// loaded afresh, as WebView2.idl suggests for a renderer that keeps being
// reported unresponsive ("reload the page, or navigate away"). Navigating
// replaces the hung document; its process did not end, so the restart
// budget is left alone, and a page that hangs again gets the same wait.
void Win32Shell::onPageUnresponsive(Window& win) {
    if (win.hwnd == nullptr || !win.view || failureStatus_ || startFailure_) return;
    if (!win.hang.sighted(HangPolicy::Clock::now())) {
        logDebug("the page is not responding; waiting for it");
        return;
    }
    logWarn("the page stopped responding for good; loading it afresh");
    loadHome(win);
}

void Win32Shell::loadHome(Window& win) {
    const std::wstring home = toWide(appUrl(win.config.url, context_->pageOrigin));
    if (const HRESULT navigated = win.view->Navigate(home.c_str()); FAILED(navigated)) {
        endWithFailure("the game's page could not be loaded again (" + hresultText(navigated) + ")");
    }
}

void Win32Shell::endLoopAfterFailure() {
    if (!startFailure_) endLoop();
}

void Win32Shell::endLoop() {
    // Windows go from the loop, not from inside the callback that failed;
    // with none, the loop just ends.
    for (const auto& win : windows_) {
        if (win->hwnd != nullptr) {
            PostMessageW(win->hwnd, kEndMessage, 0, 0);
            return;
        }
    }
    PostQuitMessage(0);
}

void Win32Shell::showMessage(std::string_view text) const {
    const std::wstring body = toWide(text);
    const std::wstring title = toWide(context_->config.identity.productName);
    MessageBoxW(nullptr, body.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void Win32Shell::showStopNotice(std::string_view whatFailed) const {
    const StopNotice notice = stopNotice(context_->config.identity.productName, whatFailed);
    showMessage(notice.headline + "\n\n" + notice.details);
}

}  // namespace solitaire::win32
