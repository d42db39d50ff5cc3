// The installer's look for the WebView2 runtime, run with the wizard (not
// silently) in a Wine prefix of its own, where each case registers the
// runtime its own way: where the runtime is missing the installer says so,
// with where to get it, in a message box before its wizard, and goes on to
// the wizard after OK; where it is there, the wizard comes first. The wizard
// is closed unanswered, so nothing is installed.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "child_process.h"
#include "installation.h"
#include "message_box.h"
#include "paths.h"

namespace package_tests {
namespace {

using shell_tests::utf8;

constexpr const wchar_t* kClientKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const char* kDownloadPage = "https://developer.microsoft.com/microsoft-edge/webview2/";

// Where Edge Update registers the runtime: per machine in the registry's
// 32-bit view (WOW6432Node), or per user. The 64-bit view is not one of them.
enum class Registered { Nowhere, Machine, Machine64BitView, User };

struct Place {
    HKEY root;
    REGSAM view;
};

Place placeOf(Registered where) {
    switch (where) {
        case Registered::Machine: return {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
        case Registered::Machine64BitView: return {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
        default: return {HKEY_CURRENT_USER, 0};
    }
}

void unregisterRuntime() {
    for (Registered where : {Registered::Machine, Registered::Machine64BitView, Registered::User}) {
        const Place place = placeOf(where);
        RegDeleteKeyExW(place.root, kClientKey, place.view, 0);
    }
}

void registerRuntime(Registered where, const wchar_t* pv) {
    const Place place = placeOf(where);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(place.root, kClientKey, 0, nullptr, 0, KEY_SET_VALUE | place.view, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const auto size = static_cast<DWORD>((wcslen(pv) + 1) * sizeof(wchar_t));
    EXPECT_EQ(RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(pv), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

struct Shown {
    HWND window = nullptr;
    std::wstring text;
};

// The installer's next top-level dialog other than `previous`, with its
// text (waiting, up to 30 s, for it to have some); none when the installer
// ended first.
Shown nextDialog(const shell_tests::ChildProcess& setup, HWND previous = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (WaitForSingleObject(setup.handle(), 0) == WAIT_OBJECT_0) return {};
        HWND dialog = shell_tests::findDialog(setup.id());
        if (dialog && dialog != previous) {
            Shown shown{dialog, shell_tests::dialogText(dialog)};
            if (!shown.text.empty()) return shown;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

bool mentionsDownloadPage(const std::wstring& text) { return utf8(text).find(kDownloadPage) != std::string::npos; }

struct RuntimeCase {
    const char* name;
    Registered where;
    const wchar_t* pv;
    bool missing;
};

void PrintTo(const RuntimeCase& c, std::ostream* out) { *out << c.name; }

class RuntimeCheck : public testing::TestWithParam<RuntimeCase> {
protected:
    void TearDown() override { unregisterRuntime(); }
};

TEST_P(RuntimeCheck, SaysWhereToGetAMissingRuntimeAndInstallsAllTheSame) {
    const RuntimeCase& c = GetParam();
    unregisterRuntime();
    if (c.where != Registered::Nowhere) registerRuntime(c.where, c.pv);

    const auto scratch = shell_tests::scratchFolder();
    shell_tests::ChildProcess setup(installer().wstring(), {}, (scratch / L"stderr.txt").wstring());
    const Shown first = nextDialog(setup);
    ASSERT_TRUE(first.window) << "the installer showed nothing";
    const bool saidMissing = mentionsDownloadPage(first.text);
    EXPECT_EQ(saidMissing, c.missing) << "first window: " << utf8(first.text);
    if (saidMissing) {
        const std::string text = utf8(first.text);
        EXPECT_NE(text.find("WebView2 Runtime"), std::string::npos) << text;
        EXPECT_NE(text.find("not installed"), std::string::npos) << text;
        PostMessageW(first.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        const Shown wizard = nextDialog(setup, first.window);
        EXPECT_TRUE(wizard.window) << "the installer stopped after saying the runtime is missing";
        EXPECT_FALSE(mentionsDownloadPage(wizard.text)) << utf8(wizard.text);
    }
    // The wizard is left unanswered: ChildProcess ends the installer.
}

INSTANTIATE_TEST_SUITE_P(
    Installer, RuntimeCheck,
    testing::Values(RuntimeCase{"NotRegistered", Registered::Nowhere, nullptr, true},
                    RuntimeCase{"PerMachine", Registered::Machine, L"120.0.2210.91", false},
                    RuntimeCase{"PerUser", Registered::User, L"120.0.2210.91", false},
                    RuntimeCase{"PerMachineEmptyVersion", Registered::Machine, L"", true},
                    RuntimeCase{"PerMachineUninstalled", Registered::Machine, L"0.0.0.0", true},
                    RuntimeCase{"PerUserUninstalled", Registered::User, L"0.0.0.0", true},
                    RuntimeCase{"PerMachineIn64BitView", Registered::Machine64BitView, L"120.0.2210.91", true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace package_tests
