#include "message_box.h"

#include <chrono>
#include <thread>

namespace shell_tests {
namespace {

struct Search {
    DWORD process;
    HWND dialog = nullptr;
};

}  // namespace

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

MessageBoxSeen answerMessageBox(const ChildProcess& program) {
    MessageBoxSeen seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (WaitForSingleObject(program.handle(), 0) == WAIT_OBJECT_0) return seen;  // ended without one
        if (HWND dialog = findDialog(program.id())) {
            seen.found = true;
            // The box may be found before its text is set.
            while (IsWindow(dialog) && seen.text.empty() && std::chrono::steady_clock::now() < until) {
                seen.text = dialogText(dialog);
                if (seen.text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            seen.waitedForTheAnswer =
                WaitForSingleObject(program.handle(), 500) == WAIT_TIMEOUT && IsWindow(dialog);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return seen;
}

}  // namespace shell_tests
