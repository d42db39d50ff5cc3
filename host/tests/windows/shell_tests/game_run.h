// One run of the real solitaire.exe under the test's control: the
// stand-in's script and log in a scratch folder, the program's exit status
// and standard error, and a deadline after which it is killed.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "standin_log.h"

namespace shell_tests {

struct GameOptions {
    // The program to start; empty: the game as built (gameProgram()).
    std::wstring program;
    // The stand-in's commands (standin_runtime/script.h); end with "close"
    // for the program to end by itself.
    std::vector<std::string> script;
    // Changes to the program's environment (an empty value removes one).
    std::map<std::wstring, std::wstring> environment;
    std::chrono::milliseconds deadline = std::chrono::seconds(60);
    // Runs while the program does, before waiting for it to end.
    std::function<void(ChildProcess&)> whileRunning;
};

struct GameRun {
    std::filesystem::path folder;
    std::optional<DWORD> exitStatus;  // nothing: still running at the deadline, killed
    std::string standardError;       // line ends as "\n"
    StandinLog log;

    // The bytes of a response's body, as the stand-in saved them.
    std::vector<char> body(const Response& response) const;
    // What a failed expectation should show of the run.
    std::string describe() const;
};

GameRun runGame(const GameOptions& options);
// runGame with only a script.
GameRun runScript(std::vector<std::string> script);

// The stand-in's runtime folder (or `folder`) as the one the WebView2
// loader uses for solitaire.exe, in this Wine prefix, through the
// machine-wide BrowserExecutableFolder policy. The loader ignores
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER in an elevated process, and Wine runs
// every process elevated; its policy key is read all the same.
void useRuntimeFolder(const std::wstring& folder);
void useStandinRuntime();
void removeRuntimePolicy();

}  // namespace shell_tests
