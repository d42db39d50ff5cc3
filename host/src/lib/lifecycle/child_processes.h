// The processes this one started that have not been reaped yet, as the
// system lists them (POSIX systems with /proc). The web engine's helpers
// are children of the game's process; orphans of the game are children of
// its watcher (supervision.h).
#pragma once

#include <string>
#include <vector>

namespace solitaire {

struct ChildProcess {
    int pid = 0;
    // The system's name for it, cut to 15 characters ("WebKitWebProces").
    std::string name;
};

// Every child of this process that still runs (zombies left out).
std::vector<ChildProcess> runningChildren();

// Ends `children` with SIGKILL and reaps each, and writes one line to
// standard error naming them and `why`. Nothing happens for none.
void killAndReap(const std::vector<ChildProcess>& children, const char* why);

}  // namespace solitaire
