// The window shell the program runs on Windows. Part of the program, not of
// the shell library, as on Linux.
#include <windows.h>

#include <memory>
#include <string>

#include "program.h"
#include "stop_notice.h"
#include "wide_text.h"
#include "win32_shell.h"

namespace solitaire {

std::unique_ptr<WindowShell> makePlatformShell() { return std::make_unique<win32::Win32Shell>(); }

// The game has no watcher on Windows (supervision.h), so nothing calls this
// yet; it says what the shell's own stop notice says.
void showLostGameNotice(const AppIdentity& identity, std::string_view failure) {
    const StopNotice notice = stopNotice(identity.productName, failure);
    const std::wstring body = win32::toWide(notice.headline + "\n\n" + notice.details);
    const std::wstring title = win32::toWide(identity.productName);
    MessageBoxW(nullptr, body.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// WebView2 reaches a custom scheme only over HTTP, at "<scheme>.localhost".
std::string_view platformPageOrigin() noexcept { return kAppHttpOrigin; }

}  // namespace solitaire
