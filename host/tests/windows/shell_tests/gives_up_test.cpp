// The game giving up after its window was shown: a program started from a
// desktop menu has no standard error, so the player is told in a message
// box, which the program waits on before it ends with status 101.
#include <gtest/gtest.h>

#include <string>

#include "game_run.h"
#include "message_box.h"
#include "paths.h"

namespace shell_tests {
namespace {

class GivesUp : public testing::Test {
protected:
    void SetUp() override { useStandinRuntime(); }
};

// The restart budget allows three restarts within a minute; a page that
// takes its process down a fourth time is given up on, and the box says
// how the last one ended as the runtime reported it.
TEST_F(GivesUp, FourCrashesWithinAMinuteAreToldInABoxThenStatus101) {
    MessageBoxSeen box;
    GameOptions options;
    const std::string crash = "process-failed render-process-exited crashed -1073741819";
    options.script = {crash, crash, crash, crash, "close"};
    options.whileRunning = [&](ChildProcess& game) { box = answerMessageBox(game); };
    const GameRun run = runGame(options);

    ASSERT_TRUE(box.found) << "no message box\n" << run.describe();
    EXPECT_TRUE(box.waitedForTheAnswer) << "the program ended without waiting for the player";
    const std::string text = utf8(box.text);
    for (const char* expected : {"had to stop", "4 times within 60 s", "the page's process exited", "crashed",
                                 "exit code -1073741819", "The game in progress is lost"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << "missing \"" << expected << "\" in:\n" << text;
    }
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 101u) << run.describe();
    // Three were reloaded; the fourth ended the program before any reload.
    EXPECT_EQ(run.log.ofKind("process-failed").size(), 3u) << run.describe();
    EXPECT_TRUE(run.log.ofKind("close").empty()) << "the program outlived its fourth loss";
    // Standard error still has it, for whoever started the program from a terminal.
    EXPECT_NE(run.standardError.find("4 times within 60 s"), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.rfind("solitaire: ", 0), 0u) << run.standardError;
}

// The browser process is lost and its replacement never gets the user data
// folder (busy through every retry): the window was seen, so the box says
// the game had to stop, and why.
TEST_F(GivesUp, AWebViewThatCannotBeMadeAgainIsToldInABoxThenStatus101) {
    MessageBoxSeen box;
    GameOptions options;
    std::wstring results = L"0x0";  // the first environment is made
    for (int call = 0; call < 10; ++call) results += L",0x800700AA";
    options.environment = {{L"STANDIN_WEBVIEW2_ENVIRONMENT_RESULTS", results}};
    options.script = {"process-failed browser-process-exited", "close"};
    options.whileRunning = [&](ChildProcess& game) { box = answerMessageBox(game); };
    const GameRun run = runGame(options);

    ASSERT_TRUE(box.found) << "no message box\n" << run.describe();
    EXPECT_TRUE(box.waitedForTheAnswer) << "the program ended without waiting for the player";
    const std::string text = utf8(box.text);
    for (const char* expected : {"had to stop", "is in use by another program", "The game in progress is lost"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << "missing \"" << expected << "\" in:\n" << text;
    }
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 101u) << run.describe();
}

}  // namespace
}  // namespace shell_tests
