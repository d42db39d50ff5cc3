// Creating the web view as the real runtime lets it fail: for a moment (a
// user data folder still held by a browser process that is shutting
// down), for good, and because the player closed the window meanwhile; and
// the shell's own start-up throwing as the runtime hands it the result.
// The stand-in's test switches (standin_runtime/environment.h) say how.
// The SDK's loader calls the runtime's export a second time when the first
// call fails: each attempt of the shell is two calls, and two failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game_run.h"
#include "message_box.h"
#include "paths.h"

namespace shell_tests {
namespace {

constexpr const wchar_t* kEnvironmentResults = L"STANDIN_WEBVIEW2_ENVIRONMENT_RESULTS";
constexpr const wchar_t* kControllerResults = L"STANDIN_WEBVIEW2_CONTROLLER_RESULTS";
constexpr const wchar_t* kBusy = L"0x800700AA";  // HRESULT_FROM_WIN32(ERROR_BUSY)

struct BoxedRun {
    GameRun run;
    MessageBoxSeen box;
};

// A run whose message box, if any, is read and answered.
BoxedRun runAnsweringBoxes(GameOptions options) {
    BoxedRun result;
    options.whileRunning = [&](ChildProcess& game) { result.box = answerMessageBox(game); };
    result.run = runGame(options);
    return result;
}

std::size_t callCount(const GameRun& run, std::string_view method) { return run.log.calls(method).size(); }

class CreationRetry : public testing::Test {
protected:
    void SetUp() override { useStandinRuntime(); }
};

// Two busy environments and a failed controller: tried again, from a new
// environment each time, until the game's page is up.
TEST_F(CreationRetry, ABusyUserDataFolderIsWaitedFor) {
    GameOptions options;
    std::wstring busyTwice;
    for (int call = 0; call < 4; ++call) busyTwice += std::wstring(call == 0 ? L"" : L",") + kBusy;
    options.environment = {{kEnvironmentResults, busyTwice}, {kControllerResults, kBusy}};
    options.script = {"close"};
    const BoxedRun boxed = runAnsweringBoxes(options);
    const GameRun& run = boxed.run;
    EXPECT_FALSE(boxed.box.found) << utf8(boxed.box.text);
    EXPECT_EQ(callCount(run, "CreateWebViewEnvironmentWithOptionsInternal"), 6u) << run.describe();
    EXPECT_EQ(callCount(run, "ICoreWebView2Environment::CreateCoreWebView2Controller"), 2u) << run.describe();
    const auto page = run.log.response(kHome);
    ASSERT_TRUE(page) << run.describe();
    EXPECT_EQ(page->record["status"], "200");
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

// The new environment after a lost browser process is asked for once the
// old process has exited and let go of the folder: at once, it would be
// busy (the stand-in holds it until BrowserProcessExited).
TEST_F(CreationRetry, ALostBrowserProcessIsReplacedOnceItHasExited) {
    const GameRun run = runScript({"process-failed browser-process-exited", "close"});
    const auto during = run.log.during("process-failed browser-process-exited");
    const auto exited = std::find_if(during.begin(), during.end(),
                                     [](const Record& r) { return r.kind() == "browser-process-exited"; });
    const auto created = std::find_if(during.begin(), during.end(), [](const Record& r) {
        return r.kind() == "call" && r.method() == "CreateWebViewEnvironmentWithOptionsInternal";
    });
    ASSERT_NE(exited, during.end()) << run.describe();
    ASSERT_NE(created, during.end()) << run.describe();
    EXPECT_LT(exited - during.begin(), created - during.begin()) << "asked before the old process had exited";
    EXPECT_TRUE(run.log.ofKind("environment-completed").empty()) << "an environment failed\n" << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

// What the player is told when the web view cannot be had: the folder in
// use after every retry, and the final errors of WebView2.idl's table,
// which are not retried; only a missing runtime is told to install one.
struct StartFailureCase {
    const char* name;
    std::wstring results;
    std::size_t calls;  // of the runtime's export: two an attempt
    const char* says;
};

class StartFailureBox : public testing::TestWithParam<StartFailureCase> {
protected:
    void SetUp() override { useStandinRuntime(); }
};

TEST_P(StartFailureBox, TellsWhatFailedThenEndsWithStatus101) {
    GameOptions options;
    options.environment = {{kEnvironmentResults, GetParam().results}};
    options.deadline = std::chrono::seconds(40);
    const BoxedRun boxed = runAnsweringBoxes(options);
    const GameRun& run = boxed.run;
    ASSERT_TRUE(boxed.box.found) << run.describe();
    const std::string text = utf8(boxed.box.text);
    EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
    EXPECT_EQ(text.find("Evergreen"), std::string::npos) << "install advice for a runtime that is there:\n" << text;
    EXPECT_EQ(callCount(run, "CreateWebViewEnvironmentWithOptionsInternal"), GetParam().calls) << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 101u) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StartFailureBox,
    testing::Values(StartFailureCase{"FolderStaysInUse",
                                     L"0x800700AA,0x800700AA,0x800700AA,0x800700AA,0x800700AA,"
                                     L"0x800700AA,0x800700AA,0x800700AA,0x800700AA,0x800700AA",
                                     10,
                                     "is in use by another program"},
                    StartFailureCase{"FolderAccessDenied", L"0x80070005,0x80070005", 2, "could not make its data folder"},
                    StartFailureCase{"FileInPlaceOfFolder", L"0x80070050,0x80070050", 2, "could not make its data folder"},
                    StartFailureCase{"DiskFull", L"0x80070070,0x80070070", 2, "The disk is full"}),
    [](const auto& test) { return std::string(test.param.name); });

// The player closes the window while its web view is being made: the
// runtime ends the creation with E_ABORT as the window is destroyed. No
// box, and the program ends as after any close.
TEST(ClosingDuringCreation, IsNoFailure) {
    useStandinRuntime();
    GameOptions options;
    options.environment = {{L"STANDIN_WEBVIEW2_CLOSE_DURING_CREATION", L"1"}};
    options.deadline = std::chrono::seconds(40);
    const BoxedRun boxed = runAnsweringBoxes(options);
    const GameRun& run = boxed.run;
    ASSERT_TRUE(run.log.find("controller-completed", "result", "0x80004004")) << run.describe();
    EXPECT_FALSE(boxed.box.found) << "a box for a player who closed the window:\n" << utf8(boxed.box.text);
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
    EXPECT_EQ(run.standardError.find("could not"), std::string::npos) << run.standardError;
}

// Start-up throwing inside the runtime's completion, where memory runs out
// as the environment or the web view is handed over (the stand-in refuses
// the program's first allocation there, so its operator new throws): the
// player is told and the program ends with 101, instead of the loop
// running on with no window, or a window with no web view.
struct ThrowingHandler {
    const char* name;
    const wchar_t* handler;  // STANDIN_WEBVIEW2_FAIL_ALLOCATION
    bool windowSeen;         // the box then tells that the game had to stop
};

class StartupThrows : public testing::TestWithParam<ThrowingHandler> {
protected:
    void SetUp() override { useStandinRuntime(); }
};

TEST_P(StartupThrows, TellsWhatFailedThenEndsWithStatus101) {
    GameOptions options;
    options.environment = {{L"STANDIN_WEBVIEW2_FAIL_ALLOCATION", GetParam().handler}};
    options.script = {"close"};
    options.deadline = std::chrono::seconds(40);
    const BoxedRun boxed = runAnsweringBoxes(options);
    const GameRun& run = boxed.run;
    ASSERT_TRUE(run.log.find("allocation-failed", "handler", utf8(GetParam().handler))) << run.describe();
    ASSERT_TRUE(boxed.box.found) << "no message box\n" << run.describe();
    EXPECT_TRUE(boxed.box.waitedForTheAnswer) << "the program ended without waiting for the player";
    const std::string text = utf8(boxed.box.text);
    EXPECT_NE(text.find("Failed to setup app: std::bad_alloc"), std::string::npos) << text;
    EXPECT_EQ(text.find("had to stop") != std::string::npos, GetParam().windowSeen) << text;
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 101u) << run.describe();
    EXPECT_NE(run.standardError.find("Failed to setup app: std::bad_alloc"), std::string::npos) << run.standardError;
    EXPECT_TRUE(run.log.ofKind("close").empty()) << "the script ran on a page that should not be there";
}

INSTANTIATE_TEST_SUITE_P(Windows, StartupThrows,
                         // The window is up before either completion runs.
                         testing::Values(ThrowingHandler{"InTheEnvironmentsCompletion", L"environment-completed", true},
                                         ThrowingHandler{"InTheWebViewsCompletion", L"controller-completed", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace shell_tests
