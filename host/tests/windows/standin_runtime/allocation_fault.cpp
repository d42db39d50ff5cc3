#include "allocation_fault.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "import_slot.h"
#include "log.h"

namespace standin {
namespace {

using Malloc = void*(__cdecl*)(size_t);

void* realMalloc = nullptr;
// The thread whose next allocation fails; 0: none.
std::atomic<DWORD> failingThread{0};
std::atomic<bool> failed{false};

void* __cdecl refusingMalloc(size_t size) {
    DWORD expected = GetCurrentThreadId();
    if (failingThread.compare_exchange_strong(expected, 0)) {
        failed = true;
        return nullptr;
    }
    return reinterpret_cast<Malloc>(realMalloc)(size);
}

// Points the program's malloc at refusingMalloc, once; false when it cannot.
bool install() {
    static const bool installed =
        redirectImport("msvcrt.dll", "malloc", reinterpret_cast<void*>(&refusingMalloc), realMalloc);
    return installed;
}

// Whether the switch names `handler`, the first time it is asked for it.
bool wanted(const char* handler) {
    static bool used = false;
    if (used || utf8(environmentVariable(L"STANDIN_WEBVIEW2_FAIL_ALLOCATION")) != handler) return false;
    used = true;
    return true;
}

}  // namespace

AllocationFault::AllocationFault(const char* handler) : handler_(handler) {
    if (!wanted(handler)) return;
    if (!install()) {
        logLine({"failure", "allocation-fault", "the program's import of malloc was not found"});
        return;
    }
    armed_ = true;
    failed = false;
    failingThread = GetCurrentThreadId();
}

AllocationFault::~AllocationFault() {
    if (!armed_) return;
    failingThread = 0;
    if (failed) logLine({"allocation-failed", std::string("handler=") + handler_});
}

}  // namespace standin
