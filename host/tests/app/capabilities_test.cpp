// The capability table: what it grants the main window, and every way a call
// is refused.
#include <gtest/gtest.h>

#include "capabilities.h"
#include "test_context.h"

namespace solitaire {
namespace {

// A row is a full call plus the text expected back. `name` becomes part of the gtest name, so it
// has to be unique in the list and hold no spaces or punctuation.
struct CallCase {
    const char* name;
    CommandCall call;
    // Empty when the call is allowed; otherwise a piece of the refusal.
    const char* refusal;
};

class CapabilityCheckTest : public ::testing::TestWithParam<CallCase> {};

// One row decides which branch runs: an empty `refusal` demands success, any other text has to
// occur somewhere in the error message. Matching a piece lets a row pin just the reason that
// matters to it.
TEST_P(CapabilityCheckTest, AllowsOrRefusesWithAReason) {
    const AppContext context = testing::makeTestContext();
    const Result<void> result = context.capabilities.check(GetParam().call);
    const std::string refusal = GetParam().refusal;
    if (refusal.empty()) {
        EXPECT_TRUE(result.ok()) << result.error().message;
    } else {
        // Has to stop the test here, since the next line reads an error that exists only on a
        // refused result.
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().message.find(refusal), std::string::npos) << result.error().message;
    }
}

constexpr std::string_view kOrigin = "solitaire://localhost";

// The refused rows mostly change one part of a call that would otherwise pass, so the expected
// text shows which check answered. `Main` differs from `main` by case alone, the lookalike origin
// begins with the whole of `kOrigin` and so would pass a prefix comparison, and `title` is granted
// under `window` but not under `app`, so a command counts only together with its family.
INSTANTIATE_TEST_SUITE_P(
    Calls, CapabilityCheckTest,
    ::testing::Values(
        CallCase{"AppVersion", {"main", kOrigin, "app", "version"}, ""},
        CallCase{"WindowTitleQuery", {"main", kOrigin, "window", "title"}, ""},
        CallCase{"ToggleMaximize", {"main", kOrigin, "window", "internal_toggle_maximize"}, ""},
        CallCase{"TrayInTable", {"main", kOrigin, "tray", "set_tooltip"}, ""},
        CallCase{"OtherWindow", {"main2", kOrigin, "app", "version"},
                 "no capability applies to window `main2`"},
        CallCase{"LabelCase", {"Main", kOrigin, "app", "version"}, "window `Main`"},
        CallCase{"EmptyLabel", {"", kOrigin, "app", "version"}, "no capability applies"},
        CallCase{"ForeignOrigin", {"main", "https://example.com", "app", "version"},
                 "origin `https://example.com` is not the application's own"},
        CallCase{"LookalikeOrigin", {"main", "solitaire://localhost.example.com", "app", "version"},
                 "is not the application's own"},
        CallCase{"NoOrigin", {"main", "", "app", "version"}, "is not the application's own"},
        CallCase{"SetTitle", {"main", kOrigin, "window", "set_title"},
                 "command window.set_title refused: not allowed"},
        CallCase{"SetSize", {"main", kOrigin, "window", "set_size"}, "not allowed"},
        CallCase{"CreateWebview", {"main", kOrigin, "webview", "create_webview"}, "not allowed"},
        CallCase{"UnknownFamily", {"main", kOrigin, "shell", "execute"}, "not allowed"},
        CallCase{"CommandOfOtherFamily", {"main", kOrigin, "app", "title"}, "not allowed"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The exact total catches a grant added or lost by accident; a deliberate change to the granted
// commands has to change this number too. An unknown label counts as 0 rather than as an error.
TEST(CapabilityTableTest, GrantsTheMainWindowNinetyTwoCommandsAndOthersNone) {
    const AppContext context = testing::makeTestContext();
    EXPECT_EQ(context.capabilities.commandCount("main"), 92u);
    EXPECT_EQ(context.capabilities.commandCount("main2"), 0u);
}

// Looks at the names in the permission set itself, without a context or a call. A new command that
// begins with `set_` or `create` fails here even if no row above mentions it.
TEST(CapabilityTableTest, WindowFamilyChangesNoWindowApartFromMaximize) {
    const PermissionSet* window = findPermissionSet("core:window:default");
    ASSERT_NE(window, nullptr);
    for (std::string_view command : window->commands) {
        EXPECT_FALSE(command.starts_with("set_") || command.starts_with("create") ||
                     command == "close" || command == "show" || command == "hide")
            << command;
    }
}

// Resolving fails as a whole and returns a message instead of a table without the bad entry. The
// first capability lists no window; the second names a window but asks for a set that is not
// known, and the message quotes that set.
TEST(CapabilityTableTest, RefusesToResolveBadCapabilities) {
    const Capability noWindow{.identifier = "x", .windows = {}, .permissions = {"core:app:default"}};
    auto unnamed = CapabilityTable::resolve(std::span(&noWindow, 1), "solitaire://localhost");
    ASSERT_FALSE(unnamed.ok());
    EXPECT_NE(unnamed.error().message.find("names no window"), std::string::npos);

    const Capability unknown{.identifier = "x", .windows = {"main"}, .permissions = {"core:app:all"}};
    auto bad = CapabilityTable::resolve(std::span(&unknown, 1), "solitaire://localhost");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find("unknown permission set `core:app:all`"), std::string::npos);
}

}  // namespace
}  // namespace solitaire
