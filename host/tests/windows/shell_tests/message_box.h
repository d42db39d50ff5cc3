// Finding a program's message box, reading it and pressing its OK, as a
// player would: for the program's own no-runtime box and the installer's.
#pragma once

#include <windows.h>

#include <string>

#include "child_process.h"

namespace shell_tests {

// The first dialog (window class "#32770": message boxes and the
// installer's wizard alike) of `process`, or null.
HWND findDialog(DWORD process);

// The longest text of the dialog's static controls: a message box's message
// (its other static holds the icon).
std::wstring dialogText(HWND dialog);

struct MessageBoxSeen {
    bool found = false;
    std::wstring text;
    // Whether the box was still up, and the program still waiting on it,
    // after its text was read: a box must wait for the player's OK.
    bool waitedForTheAnswer = false;
};

// Waits (up to 30 s) for the program's message box, reads it and presses OK.
MessageBoxSeen answerMessageBox(const ChildProcess& program);

}  // namespace shell_tests
