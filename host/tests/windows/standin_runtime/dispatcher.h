// Work done later on the UI thread, the way the real runtime completes its
// asynchronous calls and raises its events: from the message loop of the
// thread that created the environment, never inside the caller's own call.
// Backed by a message-only window made on that thread at the first call.
#pragma once

#include <windows.h>

#include <functional>

namespace standin {

void post(std::function<void()> work);

// Runs `work` once, after `milliseconds`; cancelTimer stops it first.
UINT_PTR startTimer(UINT milliseconds, std::function<void()> work);
void cancelTimer(UINT_PTR id);

}  // namespace standin
