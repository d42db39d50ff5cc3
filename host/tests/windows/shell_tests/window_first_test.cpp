// The window is up, black, from the ready point, while the browser process
// starts and while its creation is tried again; the environment's completion
// then gives it its web view. The stand-in counts the program's shown
// windows at each environment creation and before each completion
// (standin_runtime/environment.h).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game_run.h"
#include "paths.h"

namespace shell_tests {
namespace {

struct StartCase {
    const char* name;
    std::map<std::wstring, std::wstring> environment;
    std::size_t calls;  // of the runtime's export; the loader makes two of a failed attempt

    friend void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }
};

class WindowFirst : public testing::TestWithParam<StartCase> {
protected:
    void SetUp() override { useStandinRuntime(); }
};

TEST_P(WindowFirst, IsShownBeforeTheEnvironmentIsHandedOver) {
    GameOptions options;
    options.environment = GetParam().environment;
    options.script = {"close"};
    const GameRun run = runGame(options);

    std::vector<Record> exports;
    std::vector<Record> completions;
    for (const Record& record : run.log.ofKind("shown-windows")) {
        (record["at"] == "export" ? exports : completions).push_back(record);
    }
    ASSERT_EQ(completions.size(), 1u) << run.describe();
    EXPECT_EQ(completions.front()["count"], "1") << "no window while the browser process started\n" << run.describe();
    // The first attempt may come before the window: the runtime is asked
    // for as early as it can be. Every retry comes after it.
    ASSERT_EQ(exports.size(), GetParam().calls) << run.describe();
    for (std::size_t retry = 2; retry < exports.size(); ++retry) {
        EXPECT_EQ(exports[retry]["count"], "1") << "no window while creation was retried\n" << run.describe();
    }
    const auto page = run.log.response(kHome);
    ASSERT_TRUE(page) << run.describe();
    EXPECT_EQ(page->record["status"], "200");
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowFirst,
    testing::Values(StartCase{"SlowBrowserStart", {{L"STANDIN_WEBVIEW2_ENVIRONMENT_DELAY", L"1500"}}, 1},
                    // One attempt (the loader's two calls) finds the folder
                    // in use; the next, 0.5 s on, succeeds.
                    StartCase{"CreationRetried", {{L"STANDIN_WEBVIEW2_ENVIRONMENT_RESULTS", L"0x800700AA,0x800700AA"}}, 3}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace shell_tests
