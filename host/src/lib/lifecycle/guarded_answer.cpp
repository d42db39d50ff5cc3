#include "guarded_answer.h"

#include <exception>
#include <string_view>

#include "app_scheme.h"
#include "asset_path.h"
#include "log.h"

namespace solitaire {

std::string currentExceptionText() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

AppResponse guardedSchemeAnswer(const std::function<AppResponse()>& serve, std::string_view pageOrigin) {
    try {
        return serve();
    } catch (...) {
        const std::string why = currentExceptionText();
        logError([&] { return "serving a request failed: " + why; });
        return plainErrorResponse(pageOrigin, "internal error: ", why);
    }
}

Result<std::string> guardedBridgeAnswer(const std::function<Result<std::string>()>& handle) {
    try {
        Result<std::string> answer = handle();
        if (answer && !isValidUtf8(*answer)) {
            return fail("the host's answer is not valid UTF-8");
        }
        return answer;
    } catch (...) {
        const std::string why = currentExceptionText();
        logError([&] { return "answering a command failed: " + why; });
        return fail("the host failed to answer: " + why);
    }
}

}  // namespace solitaire
