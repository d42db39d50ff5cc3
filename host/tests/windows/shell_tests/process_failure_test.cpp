// The web view's processes failing under the game: the stand-in raises
// ProcessFailed and records how the shell recovers, or that it gives up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game_run.h"
#include "paths.h"

namespace shell_tests {
namespace {

class ProcessFailure : public testing::Test {
protected:
    void SetUp() override { useStandinRuntime(); }
};

TEST_F(ProcessFailure, ALostPageIsLoadedAfreshInTheSameWebView) {
    const GameRun run = runScript({"process-failed render-process-exited",
                                   "process-failed render-process-exited out-of-memory -536870904", "close"});
    const auto failures = run.log.ofKind("process-failed");
    ASSERT_EQ(failures.size(), 2u) << run.describe();
    for (const Record& failure : failures) {
        EXPECT_EQ(failure["navigated"], kHome) << run.describe();
        EXPECT_EQ(failure["environment"], "1") << "the page alone was lost; the environment stays";
    }
    // The home page was served again after each loss.
    const auto responses = run.log.responses();
    EXPECT_EQ(std::count_if(responses.begin(), responses.end(),
                            [](const Response& r) { return r.record.get("url") == kHome && r.record.get("status") == "200"; }),
              3)
        << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

TEST_F(ProcessFailure, ALostBrowserProcessIsReplacedByAFreshEnvironment) {
    const GameRun run = runScript({"process-failed browser-process-exited",
                                            "request http://solitaire.localhost/cards/AS.svg",
                                            "message http://solitaire.localhost/index.html "
                                            R"("{\"family\":\"app\",\"command\":\"version\"}")",
                                            "close"});
    const auto failure = run.log.find("process-failed", "kind", "browser-process-exited");
    ASSERT_TRUE(failure) << run.describe();
    EXPECT_EQ((*failure)["navigated"], kHome) << run.describe();
    EXPECT_EQ((*failure)["environment"], "2") << run.describe();

    const auto during = run.log.during("process-failed browser-process-exited");
    const auto count = [&](std::string_view method) {
        return std::count_if(during.begin(), during.end(),
                             [&](const Record& r) { return r.kind() == "call" && r.method() == method; });
    };
    EXPECT_EQ(count("ICoreWebView2Controller::Close"), 1) << "the lost web view was not let go";
    EXPECT_EQ(count("CreateWebViewEnvironmentWithOptionsInternal"), 1);
    EXPECT_EQ(count("ICoreWebView2Environment::CreateCoreWebView2Controller"), 1);
    // The new web view is set up like the first: it answers requests and the bridge.
    EXPECT_EQ(count("ICoreWebView2::AddWebResourceRequestedFilter"), 1);
    const auto card = run.log.response("http://solitaire.localhost/cards/AS.svg");
    ASSERT_TRUE(card) << run.describe();
    EXPECT_EQ(card->record["status"], "200");
    const auto answer = run.log.find("web-message", "source", "http://solitaire.localhost/index.html");
    ASSERT_TRUE(answer) << run.describe();
    EXPECT_NE((*answer)["answer"].find("0.1.0"), std::string::npos) << (*answer)["answer"];

    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

}  // namespace
}  // namespace shell_tests
