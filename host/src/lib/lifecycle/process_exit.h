// Ending the process on the spot, on every platform the same way: no exit
// handlers, no static destructors, no library teardown. The callers end the
// program while threads of the toolkit and the web engine may still run, and
// any of that teardown could race them.
#pragma once

namespace solitaire {

// Ends the process with `status`. Flushes nothing: callers flush first.
[[noreturn]] void exitImmediately(int status) noexcept;

}  // namespace solitaire
