// The windows a shell has made, by label: the configurations that make no
// window, and windows that have closed, which the bridge no longer sees.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "window_registry.h"

namespace solitaire {
namespace {

// A shell's window with its toolkit left out: open until the test closes it.
struct TestWindow {
    WindowConfig config;
    bool closed = false;

    bool open() const { return !closed; }
};

WindowConfig windowConfig(std::string label, std::string url = "index.html") {
    WindowConfig config;
    config.label = std::move(label);
    config.url = std::move(url);
    return config;
}

struct RefusedCase {
    const char* name;
    WindowConfig config;
    const char* why;
};

class WindowRegistryRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WindowRegistryRefusal, MakesNoWindowAndSaysWhy) {
    WindowRegistry<TestWindow> windows;
    ASSERT_TRUE(windows.add(windowConfig("main")));
    const auto added = windows.add(GetParam().config);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message, GetParam().why);
    EXPECT_EQ(windows.labels(), std::vector<std::string>{"main"});
}

INSTANTIATE_TEST_SUITE_P(
    Configs, WindowRegistryRefusal,
    ::testing::Values(RefusedCase{"NoLabel", windowConfig(""), "a window needs a label"},
                      RefusedCase{"LabelOfAnOpenWindow", windowConfig("main", "about.html"),
                                  "a window labelled `main` already exists"},
                      RefusedCase{"NoPage", windowConfig("help", ""), "window `help` has no page to open"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(WindowRegistry, ClosedWindowsAreNeitherFoundNorListed) {
    WindowRegistry<TestWindow> windows;
    TestWindow* main = *windows.add(windowConfig("main"));
    TestWindow* help = *windows.add(windowConfig("help", "help.html"));
    ASSERT_TRUE(windows.add(windowConfig("about", "about.html")));
    EXPECT_EQ(windows.find("help"), help);

    help->closed = true;
    EXPECT_EQ(windows.find("help"), nullptr);
    EXPECT_EQ(windows.find("main"), main);
    EXPECT_EQ(windows.labels(), (std::vector<std::string>{"main", "about"}));

    // Its label is free again; the closed window stays among those made.
    const auto again = windows.add(windowConfig("help", "help.html"));
    ASSERT_TRUE(again);
    EXPECT_EQ(windows.find("help"), *again);
    EXPECT_EQ(windows.labels(), (std::vector<std::string>{"main", "about", "help"}));
    EXPECT_EQ(std::distance(windows.begin(), windows.end()), 4);
}

}  // namespace
}  // namespace solitaire
