// The program's clock, put ahead on demand. The runtime reports a hung page
// every few seconds, and the shell gives up on it only once it has lasted
// half a minute by its own steady clock; a test of that would wait the half
// minute out for each hang. Instead the stand-in raises its reports a few
// milliseconds apart and moves the program's clock ahead between them, so
// the program sees them at the runtime's pace.
//
// solitaire.exe reads its steady clock through QueryPerformanceCounter
// (kernel32.dll, as it imports it): its import slot is pointed, the first
// time the clock is moved, at a function of ours that adds what the clock
// was put ahead. The stand-in's own calls and every other program's clocks
// are untouched, and the program's clock never goes back.
#pragma once

namespace standin {

// Puts the program's clock `milliseconds` ahead of where it was; false,
// and nothing changed, where the program has no such import.
bool putProgramClockAhead(unsigned milliseconds);

}  // namespace standin
