// answer_message_box.exe PROGRAM.exe [SECONDS]: waits (30 s by default) for a
// message box of a running PROGRAM.exe, prints its text on standard output
// (UTF-8), presses its OK and ends with 0; ends with 1 when none came. For
// tests that run the program from outside Windows (tests/windows), which
// cannot see its windows.
#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "message_box.h"
#include "wide_text.h"

namespace {

// Every running process of that image name.
std::vector<DWORD> processesNamed(const std::wstring& name) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name.c_str()) == 0) found.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: answer_message_box PROGRAM.exe [SECONDS]\n", stderr);
        return 2;
    }
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        for (DWORD process : processesNamed(argv[1])) {
            HWND dialog = shell_tests::findDialog(process);
            if (!dialog) continue;
            std::wstring text;
            // The box may be found before its text is set.
            while (IsWindow(dialog) && text.empty() && std::chrono::steady_clock::now() < until) {
                text = shell_tests::dialogText(dialog);
                if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const std::string utf8 = solitaire::win32::toUtf8(text);
            std::fwrite(utf8.data(), 1, utf8.size(), stdout);
            std::fflush(stdout);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 1;
}
