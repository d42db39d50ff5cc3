// Starting the game where no WebView2 runtime can be had: it tells the
// player in a message box what is missing and where to get it, then ends
// with status 101 and the same text on standard error. Runs in a Wine prefix
// of its own (see CMakeLists.txt), where nothing else points the loader at
// the stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_run.h"
#include "no_runtime_report.h"
#include "paths.h"

namespace shell_tests {
namespace {

struct NoRuntimeCase {
    const char* name;
    bool emptyFolder;  // else: no runtime named or installed at all
};

class NoRuntime : public testing::TestWithParam<NoRuntimeCase> {};

TEST_P(NoRuntime, SaysWhatIsMissingAndWhereToGetItThenEndsWithStatus101) {
    GameOptions options;
    if (GetParam().emptyFolder) {
        const std::wstring empty = (scratchFolder() / L"empty-runtime").wstring();
        std::filesystem::create_directories(empty);
        useRuntimeFolder(empty);
        options.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = empty;
    } else {
        removeRuntimePolicy();
        options.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"";
    }
    expectMissingRuntimeReport(options);
}

INSTANTIATE_TEST_SUITE_P(Windows, NoRuntime,
                         testing::Values(NoRuntimeCase{"NothingInstalled", false},
                                         NoRuntimeCase{"EmptyRuntimeFolder", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace shell_tests
