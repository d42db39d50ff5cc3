// A request whose response cannot be built (the runtime's
// CreateWebResourceResponse failing, or no memory for the body's stream;
// the stand-in's switches in standin_runtime/response_faults.h): left
// without one, it would go on to the network, where solitaire.localhost is
// the machine's own loopback. It gets the shell's prepared 500 instead, and
// the requests after it their usual answers.
#include <gtest/gtest.h>

#include <string>

#include "game_run.h"
#include "paths.h"

namespace shell_tests {
namespace {

constexpr const char* kFaulted = "http://solitaire.localhost/paper.png";
constexpr const char* kAfter = "http://solitaire.localhost/cards/KD.svg";

struct Unbuilt {
    const char* name;
    const wchar_t* variable;
    const char* fault;  // the stand-in's response-fault what=
};

class UnbuiltResponse : public testing::TestWithParam<Unbuilt> {
protected:
    void SetUp() override { useStandinRuntime(); }
};

TEST_P(UnbuiltResponse, IsAnsweredWithTheFixed500) {
    GameOptions options;
    options.environment = {{GetParam().variable, wide(kFaulted)}};
    options.script = {std::string("request ") + kFaulted, std::string("request ") + kAfter, "close"};
    const GameRun run = runGame(options);

    const auto fault = run.log.find("response-fault", "what", GetParam().fault);
    ASSERT_TRUE(fault) << run.describe();
    EXPECT_EQ((*fault)["url"], kFaulted);
    const auto answered = run.log.response(kFaulted);
    ASSERT_TRUE(answered) << run.describe();
    EXPECT_EQ(answered->record["status"], "500") << run.describe();
    EXPECT_EQ(answered->record["reason"], "Internal Server Error");
    EXPECT_TRUE(run.body(*answered).empty());
    EXPECT_EQ(answered->header("Access-Control-Allow-Origin"), std::optional<std::string>("http://solitaire.localhost"));

    const auto after = run.log.response(kAfter);
    ASSERT_TRUE(after) << run.describe();
    EXPECT_EQ(after->record["status"], "200") << run.describe();
    EXPECT_FALSE(run.body(*after).empty());
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, UnbuiltResponse,
    testing::Values(Unbuilt{"ResponseObjectFails", L"STANDIN_WEBVIEW2_RESPONSE_FAILS", "create-response"},
                    Unbuilt{"BodyStreamFails", L"STANDIN_WEBVIEW2_STREAM_FAILS", "stream"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace shell_tests
