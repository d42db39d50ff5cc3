// The window shell the program runs on Windows. Part of the program, not of
// the shell library, as on Linux.
#include <memory>

#include "program.h"
#include "win32_shell.h"

namespace solitaire {

std::unique_ptr<WindowShell> makePlatformShell() { return std::make_unique<win32::Win32Shell>(); }

// WebView2 reaches a custom scheme only over HTTP, at "<scheme>.localhost".
std::string_view platformPageOrigin() noexcept { return kAppHttpOrigin; }

}  // namespace solitaire
