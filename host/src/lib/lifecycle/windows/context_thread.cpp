// The context thread on Windows: CreateThread with the stack reserved at the
// requested size, named where the system can name threads.
#include "context_thread.h"

#include <windows.h>

#include <string>

namespace solitaire {
namespace {

struct ThreadStart {
    const std::function<void()>* body;
    std::string name;
};

// Looked up at run time: MinGW's headers do not declare it, and Windows has
// it only since 10 (1607); without it the thread just stays unnamed.
void nameCurrentThread(const std::string& name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set = kernel ? reinterpret_cast<SetDescription>(
                                  reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
                            : nullptr;
    if (set == nullptr) return;
    const std::wstring wide(name.begin(), name.end());  // the names are ASCII
    set(GetCurrentThread(), wide.c_str());
}

DWORD WINAPI threadMain(LPVOID raw) {
    auto* start = static_cast<ThreadStart*>(raw);
    nameCurrentThread(start->name);
    (*start->body)();
    return 0;
}

}  // namespace

bool runOnNewThread(const ThreadOptions& options, const std::function<void()>& body) {
    ThreadStart start{&body, std::string(options.name)};
    HANDLE thread = CreateThread(nullptr, options.stackBytes, threadMain, &start,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

}  // namespace solitaire
