#include "process_exit.h"

#include <windows.h>

#include <cstdlib>

namespace solitaire {

void exitImmediately(int status) noexcept {
    // The C runtime's _Exit goes through ExitProcess, which still calls every
    // loaded DLL's detach code (the web view's among them) after stopping the
    // other threads, possibly while one of them held a lock that code needs.
    // TerminateProcess skips it all, as _Exit does on POSIX systems.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    std::_Exit(status);
}

}  // namespace solitaire
