// No watcher on Windows: WebView2's processes belong to its runtime, not to
// the program, and their failures reach the shell as events (failures.cpp of
// the Windows shell); a crash of the program itself goes to Windows Error
// Reporting.
#include <windows.h>

#include "supervision.h"

namespace solitaire {

void splitOffGameAtStart() noexcept {}

void superviseGame(const std::function<void(std::string_view failure)>&) {}

long programProcessId() noexcept { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace solitaire
