#include "context_thread.h"

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace solitaire {
namespace {

struct ThreadStart {
    const std::function<void()>* body;
    std::string name;
};

#if defined(_WIN32)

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

#else

void* threadMain(void* raw) {
    auto* start = static_cast<ThreadStart*>(raw);
#if defined(__APPLE__)
    pthread_setname_np(start->name.c_str());
#else
    pthread_setname_np(pthread_self(), start->name.c_str());
#endif
    (*start->body)();
    return nullptr;
}

}  // namespace

bool runOnNewThread(const ThreadOptions& options, const std::function<void()>& body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool sized = pthread_attr_setstacksize(&attributes, options.stackBytes) == 0;
    ThreadStart start{&body, std::string(options.name)};
    pthread_t thread;
    const bool started = sized && pthread_create(&thread, &attributes, threadMain, &start) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) return false;
    pthread_join(thread, nullptr);
    return true;
}

#endif

}  // namespace solitaire
