// The title bar follows the system's apps theme: dark or light from the
// start, and again when the player switches it while the game runs. The
// stand-in records the program's DwmSetWindowAttribute calls and plays the
// switch (standin_runtime/title_bar.h); the starting theme is this user's
// registry value, set here before the game starts.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game_run.h"

namespace shell_tests {
namespace {

constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The user's AppsUseLightTheme for one test, put back as it was after.
class AppsTheme {
public:
    explicit AppsTheme(bool dark) {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value,
                         &size) == ERROR_SUCCESS) {
            before_ = value;
        }
        set(dark ? 0 : 1);
    }
    ~AppsTheme() {
        if (before_) {
            set(*before_);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
        }
    }
    AppsTheme(const AppsTheme&) = delete;
    AppsTheme& operator=(const AppsTheme&) = delete;

private:
    static void set(DWORD value) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &value,
                                  sizeof value),
                  ERROR_SUCCESS);
    }
    std::optional<DWORD> before_;
};

// The value the title bar was last given through an attribute the system
// took, among `records`; nothing if none was.
std::optional<std::string> darkModeSet(const std::vector<Record>& records, const std::string& attribute) {
    std::optional<std::string> value;
    for (const Record& record : records) {
        if (record.kind() != "call" || record.method() != "DwmSetWindowAttribute") continue;
        if (record["attribute"] == attribute && record["result"] == "0x00000000") value = record["value"];
    }
    return value;
}

struct ThemeCase {
    const char* name;
    bool startsDark;
    const wchar_t* unknownAttributes;  // STANDIN_WEBVIEW2_UNKNOWN_DWM_ATTRIBUTES
    const char* attribute;             // the one that takes

    friend void PrintTo(const ThemeCase& theme, std::ostream* out) { *out << theme.name; }
};

class DarkTitleBar : public testing::TestWithParam<ThemeCase> {
protected:
    void SetUp() override { useStandinRuntime(); }
};

TEST_P(DarkTitleBar, FollowsTheAppsThemeFromTheStartAndAsItChanges) {
    const ThemeCase& theme = GetParam();
    const std::string away = theme.startsDark ? "apps-theme light" : "apps-theme dark";
    const std::string back = theme.startsDark ? "apps-theme dark" : "apps-theme light";
    GameOptions options;
    options.environment = {{L"STANDIN_WEBVIEW2_UNKNOWN_DWM_ATTRIBUTES", theme.unknownAttributes}};
    options.script = {away, back, "close"};
    GameRun run;
    {
        const AppsTheme apps(theme.startsDark);
        run = runGame(options);
    }
    ASSERT_TRUE(run.log.find("apps-theme", "registry", "0")) << run.describe();

    // Up to the first command: the window as it was made and shown.
    std::vector<Record> atStart;
    for (const Record& record : run.log.records()) {
        if (record.kind() == "command") break;
        atStart.push_back(record);
    }
    EXPECT_EQ(darkModeSet(atStart, theme.attribute), theme.startsDark ? "1" : "0") << run.describe();
    EXPECT_EQ(darkModeSet(run.log.during(away), theme.attribute), theme.startsDark ? "0" : "1") << run.describe();
    EXPECT_EQ(darkModeSet(run.log.during(back), theme.attribute), theme.startsDark ? "1" : "0") << run.describe();
    ASSERT_TRUE(run.exitStatus) << run.describe();
    EXPECT_EQ(*run.exitStatus, 0u) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DarkTitleBar,
    testing::Values(ThemeCase{"Dark", true, L"", "20"}, ThemeCase{"Light", false, L"", "20"},
                    // Windows 10 before 20H1 knows the switch only as 19.
                    ThemeCase{"DarkBefore20H1", true, L"20", "19"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace shell_tests
