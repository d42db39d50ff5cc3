#include "program_clock.h"

#include <windows.h>

#include <atomic>

#include "import_slot.h"

namespace standin {
namespace {

using QueryCounter = BOOL(WINAPI*)(LARGE_INTEGER*);

void* realQueryCounter = nullptr;
std::atomic<LONGLONG> aheadTicks{0};

BOOL WINAPI queryCounterAhead(LARGE_INTEGER* count) {
    const BOOL read = reinterpret_cast<QueryCounter>(realQueryCounter)(count);
    if (read) count->QuadPart += aheadTicks.load();
    return read;
}

}  // namespace

bool putProgramClockAhead(unsigned milliseconds) {
    static const bool installed = redirectImport(
        "kernel32.dll", "QueryPerformanceCounter", reinterpret_cast<void*>(&queryCounterAhead), realQueryCounter);
    if (!installed) return false;
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    aheadTicks += frequency.QuadPart * milliseconds / 1000;
    return true;
}

}  // namespace standin
