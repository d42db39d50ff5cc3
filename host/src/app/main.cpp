// The game's process entry: everything happens in run(), which ends the
// process itself (status 0 after the window closes, 101 on a fatal failure);
// the process started stays to watch the game in a child of its own
// (supervision.h).
#include "program.h"
#include "supervision.h"

SOLITAIRE_SPLIT_OFF_GAME_AT_START;

int main() { solitaire::run(); }
