// How the game reports a missing WebView2 runtime, checked the same way for
// the built program and an installed one: a message box that says what is
// missing and where to get it and waits for the player's OK, then exit
// status 101 and the same text on standard error.
#pragma once

#include "game_run.h"

namespace shell_tests {

// Runs the game with `options` (its whileRunning is taken for answering the
// box) and checks the report with GoogleTest expectations.
void expectMissingRuntimeReport(GameOptions options);

}  // namespace shell_tests
