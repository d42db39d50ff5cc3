// The stack size and name of the calling thread as the system reports them,
// read the one way each platform offers.
#pragma once

#include <cstddef>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace solitaire::testing {

struct ThreadFacts {
    std::size_t stackBytes = 0;
    std::string name;
};

inline ThreadFacts currentThreadFacts() {
    ThreadFacts facts;
#if defined(_WIN32)
    // The whole reserved stack, from its allocation base to its top.
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    facts.stackBytes = high - low;
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR wide = nullptr;
    if (get != nullptr && SUCCEEDED(get(GetCurrentThread(), &wide)) && wide != nullptr) {
        for (const wchar_t* c = wide; *c != L'\0'; ++c) facts.name += static_cast<char>(*c);
        LocalFree(wide);
    }
#else
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &facts.stackBytes);
        pthread_attr_destroy(&attributes);
    }
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    facts.name = name;
#endif
    return facts;
}

}  // namespace solitaire::testing
