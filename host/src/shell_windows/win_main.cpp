// The Windows program's entry (GUI subsystem: no console of its own). It
// starts the way the Linux game does (src/app); run() ends the process itself.
#include <windows.h>

#include "program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { solitaire::run(); }
