#include "delayed_call.h"

#include <map>
#include <utility>

#include "log.h"

namespace solitaire::win32 {
namespace {

// Only the UI thread sets timers, so the map needs no lock.
std::map<UINT_PTR, std::function<void()>>& pending() {
    static std::map<UINT_PTR, std::function<void()>> works;
    return works;
}

void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto found = pending().find(id);
    if (found == pending().end()) return;
    std::function<void()> work = std::move(found->second);
    pending().erase(found);
    // Called from the message loop: nothing may be thrown back into it.
    try {
        work();
    } catch (...) {
        logError("delayed work failed");
    }
}

}  // namespace

bool callLater(std::chrono::milliseconds delay, std::function<void()> work) {
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(delay.count()), onTimer);
    if (id == 0) return false;
    pending()[id] = std::move(work);
    return true;
}

}  // namespace solitaire::win32
