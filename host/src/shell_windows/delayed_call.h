// Work for later on this thread's message loop, with or without a window:
// a thread timer (SetTimer with no window), whose WM_TIMER the loop
// dispatches to the timer procedure.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace solitaire::win32 {

// Runs `work` once, after `delay`, from the message loop of the calling
// thread; false when no timer could be had (the work then never runs).
bool callLater(std::chrono::milliseconds delay, std::function<void()> work);

}  // namespace solitaire::win32
