// The program's first process watches the game, which runs in a child of
// it. The web engine ends its host process itself when one of its helper
// processes dies while being launched (a fatal GLib error in WebKitGTK's
// launcher, SIGTRAP), and nothing inside the game can catch that; the
// watching process outlives it, tells the player as any other give-up would,
// ends whatever the game left behind and ends the program with status 101.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace solitaire {

// How the game's process ended, as its watcher saw it.
struct GameEnd {
    // Exactly one is set: the status it exited with, or the signal that
    // ended it (with the system's name for that signal).
    std::optional<int> exitStatus{};
    std::optional<int> signal{};
    std::string signalName{};
    // A signal the watcher passed on to the game (a logout's SIGTERM, a
    // terminal's SIGINT), or 0.
    int passedOnSignal = 0;
};

// What the watcher does once the game has ended.
struct GameEndAnswer {
    enum class Kind {
        // End with `value` as the exit status: the game ended normally or
        // told the player itself why it gave up.
        Exit,
        // End by signal `value`: the game ended as it was asked to.
        Raise,
        // Tell the player `failure`, then end with status 101.
        Tell,
    };
    Kind kind;
    int value = 0;
    std::string failure{};
};

GameEndAnswer answerGameEnd(const GameEnd& end);

// Splits the program in two before anything else runs, for a program that
// calls it from its pre-initialisers (SOLITAIRE_SPLIT_OFF_GAME_AT_START):
// those run before any library's constructor, and the web engine's
// allocator starts a thread of its own in one, which a fork after it would
// leave behind in the game (whose memory it returns to the system). Both
// processes then go on starting as usual; superviseGame sorts them out.
void splitOffGameAtStart() noexcept;

// Registers splitOffGameAtStart among the program's pre-initialisers; in the
// file of the program's main().
#define SOLITAIRE_SPLIT_OFF_GAME_AT_START                                                  \
    [[gnu::section(".preinit_array"), gnu::used]] static void (*const solitaireSplitOffGame)() = \
        ::solitaire::splitOffGameAtStart

// Splits the program in two, unless splitOffGameAtStart did: the game goes
// on in a child process, and this call returns there; the process the program was started as stays behind,
// waits for the game, and never returns. Signals sent to it are passed on to
// the game, and the game is ended with it. After an unexpected end, once what
// the game left behind is gone, `tellPlayer` shows the failure (it may set up
// a toolkit then; it returns when the player has read it). Where the system
// offers no such split, nothing happens and the game runs in this process.
void superviseGame(const std::function<void(std::string_view failure)>& tellPlayer);

// The process the program was started as: its watcher when supervised, else
// this one. A desktop knows the program by it, so the game's windows name it
// as their owner.
long programProcessId() noexcept;

}  // namespace solitaire
