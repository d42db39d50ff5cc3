// Starting the game where no WebView2 runtime can be had: it tells the
// player in a message box what is missing and where to get it, then ends
// with status 101 and the same text on standard error. Runs in a Wine prefix
// of its own (see CMakeLists.txt), where nothing else points the loader at
// the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game_run.h"
#include "paths.h"

namespace shell_tests {
namespace {

struct MessageBoxSeen {
    bool found = false;
    std::wstring text;
    // Whether the box was still up, and the program still waiting on it,
    // after its text was read: a box must wait for the player's OK.
    bool waitedForTheAnswer = false;
};

struct Search {
    DWORD process;
    HWND dialog = nullptr;
};

// A message box is a dialog of class "#32770"; its text is the longest of
// its static controls (the other holds the icon).
HWND findDialog(DWORD process) {
    Search search{process};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[32] = L"";
            GetClassNameW(window, name, 32);
            if (owner != s.process || std::wstring(name) != L"#32770") return TRUE;
            s.dialog = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.dialog;
}

std::wstring dialogText(HWND dialog) {
    std::wstring longest;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            auto& best = *reinterpret_cast<std::wstring*>(param);
            wchar_t name[32] = L"";
            GetClassNameW(child, name, 32);
            if (_wcsicmp(name, L"Static") != 0) return TRUE;
            const int length = GetWindowTextLengthW(child);
            std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), length + 1)));
            if (text.size() > best.size()) best = text;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&longest));
    return longest;
}

// Waits (up to 30 s) for the program's message box, reads it and presses OK.
MessageBoxSeen answerMessageBox(const ChildProcess& game) {
    MessageBoxSeen seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (WaitForSingleObject(game.handle(), 0) == WAIT_OBJECT_0) return seen;  // ended without one
        if (HWND dialog = findDialog(game.id())) {
            seen.found = true;
            // The box may be found before its text is set.
            while (IsWindow(dialog) && seen.text.empty() && std::chrono::steady_clock::now() < until) {
                seen.text = dialogText(dialog);
                if (seen.text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            seen.waitedForTheAnswer =
                WaitForSingleObject(game.handle(), 500) == WAIT_TIMEOUT && IsWindow(dialog);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return seen;
}

struct NoRuntimeCase {
    const char* name;
    bool emptyFolder;  // else: no runtime named or installed at all
};

class NoRuntime : public testing::TestWithParam<NoRuntimeCase> {};

TEST_P(NoRuntime, SaysWhatIsMissingAndWhereToGetItThenEndsWithStatus101) {
    GameOptions options;
    if (GetParam().emptyFolder) {
        const std::wstring empty = (scratchFolder() / L"empty-runtime").wstring();
        std::filesystem::create_directories(empty);
        useRuntimeFolder(empty);
        options.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = empty;
    } else {
        removeRuntimePolicy();
        options.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"";
    }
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

INSTANTIATE_TEST_SUITE_P(Windows, NoRuntime,
                         testing::Values(NoRuntimeCase{"NothingInstalled", false},
                                         NoRuntimeCase{"EmptyRuntimeFolder", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace shell_tests
