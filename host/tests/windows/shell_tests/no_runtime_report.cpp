#include "no_runtime_report.h"

#include <gtest/gtest.h>

#include <string>

#include "message_box.h"
#include "paths.h"

namespace shell_tests {

void expectMissingRuntimeReport(GameOptions options) {
    MessageBoxSeen box;
    options.whileRunning = [&](ChildProcess& game) { box = answerMessageBox(game); };
    const GameRun run = runGame(options);

    ASSERT_TRUE(box.found) << "no message box\n" << run.describe();
    EXPECT_TRUE(box.waitedForTheAnswer) << "the message box went away before OK was pressed";
    const std::string text = utf8(box.text);
    EXPECT_NE(text.find("WebView2 Runtime"), std::string::npos) << text;
    EXPECT_NE(text.find("not installed"), std::string::npos) << text;
    EXPECT_NE(text.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos) << text;
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 101u) << run.describe();
    EXPECT_NE(run.standardError.find("solitaire: error while running the application: " + text + "\n"),
              std::string::npos)
        << run.describe();
    // The stand-in was never loaded.
    EXPECT_TRUE(run.log.records().empty()) << run.describe();
}

}  // namespace shell_tests
