// The game's process entry: everything happens in run(), which ends the
// process itself (status 0 after the window closes, 101 on a fatal failure).
#include "program.h"

int main() { solitaire::run(); }
