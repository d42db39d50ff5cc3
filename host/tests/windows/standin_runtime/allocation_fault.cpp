#include "allocation_fault.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "log.h"

namespace standin {
namespace {

using Malloc = void*(__cdecl*)(size_t);

Malloc realMalloc = nullptr;
// The thread whose next allocation fails; 0: none.
std::atomic<DWORD> failingThread{0};
std::atomic<bool> failed{false};

void* __cdecl refusingMalloc(size_t size) {
    DWORD expected = GetCurrentThreadId();
    if (failingThread.compare_exchange_strong(expected, 0)) {
        failed = true;
        return nullptr;
    }
    return realMalloc(size);
}

// The program's import slot of msvcrt.dll's malloc, or null.
void** mallocSlot() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name != 0;
         ++dll) {
        if (_stricmp(reinterpret_cast<const char*>(base + dll->Name), "msvcrt.dll") != 0) continue;
        if (dll->OriginalFirstThunk == 0) return nullptr;  // the names are gone once bound
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), "malloc") == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

// Points the program's malloc at refusingMalloc, once; false when it cannot.
bool install() {
    static const bool installed = [] {
        void** slot = mallocSlot();
        if (slot == nullptr) return false;
        DWORD was = 0;
        if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return false;
        realMalloc = reinterpret_cast<Malloc>(*slot);
        *slot = reinterpret_cast<void*>(&refusingMalloc);
        VirtualProtect(slot, sizeof *slot, was, &was);
        return true;
    }();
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
