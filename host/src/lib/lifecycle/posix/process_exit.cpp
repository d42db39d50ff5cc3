#include "process_exit.h"

#include <cstdlib>

namespace solitaire {

void exitImmediately(int status) noexcept { std::_Exit(status); }

}  // namespace solitaire
