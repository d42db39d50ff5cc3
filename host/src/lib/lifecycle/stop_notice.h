// What the player is told when the game gives up after its window was
// shown. A program started from a desktop menu has no terminal, so the line
// on standard error reaches nobody; each shell shows this in a message box
// of its own before the program ends with status 101.
#pragma once

#include <string>
#include <string_view>

namespace solitaire {

struct StopNotice {
    std::string headline;
    // What failed, as the shell reported it, and what the player can do.
    std::string details;
};

StopNotice stopNotice(std::string_view productName, std::string_view whatFailed);

}  // namespace solitaire
