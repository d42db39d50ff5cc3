#include "stop_notice.h"

#include <cctype>

namespace solitaire {

StopNotice stopNotice(std::string_view productName, std::string_view whatFailed) {
    std::string failure(whatFailed);
    if (!failure.empty()) {
        failure.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(failure.front())));
        if (failure.back() != '.') failure += '.';
    }
    return StopNotice{
        .headline = std::string(productName) + " had to stop",
        .details = failure + "\n\nThe game in progress is lost. Start the game again to play on.",
    };
}

}  // namespace solitaire
