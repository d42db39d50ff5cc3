#include "game_run.h"

#include <fstream>
#include <stdexcept>

#include "paths.h"

namespace shell_tests {
namespace {

constexpr const wchar_t* kPolicyKey = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";
constexpr const wchar_t* kProgramName = L"solitaire.exe";

std::string withoutCarriageReturns(const std::vector<char>& bytes) {
    std::string text;
    for (char c : bytes) {
        if (c != '\r') text += c;
    }
    return text;
}

}  // namespace

std::vector<char> GameRun::body(const Response& response) const {
    const auto file = response.record.get("body");
    if (!file) return {};
    return readFile(folder / wide(*file));
}

std::string GameRun::describe() const {
    return "exit status: " + (exitStatus ? std::to_string(*exitStatus) : std::string("none (killed at the deadline)")) +
           "\nstandard error:\n" + standardError + "\nstand-in log (" + utf8((folder / L"log.txt").wstring()) + "):\n" +
           log.text();
}

GameRun runGame(const GameOptions& options) {
    GameRun run;
    run.folder = scratchFolder();
    const auto scriptFile = run.folder / L"script.txt";
    const auto logFile = run.folder / L"log.txt";
    {
        std::ofstream script(scriptFile, std::ios::binary);
        for (const std::string& line : options.script) script << line << '\n';
    }
    std::map<std::wstring, std::wstring> environment = {
        {L"STANDIN_WEBVIEW2_SCRIPT", scriptFile.wstring()},
        {L"STANDIN_WEBVIEW2_LOG", logFile.wstring()},
    };
    for (const auto& [name, value] : options.environment) environment[name] = value;

    {
        ChildProcess game(options.program.empty() ? gameProgram() : options.program, environment,
                          (run.folder / L"stderr.txt").wstring());
        if (options.whileRunning) options.whileRunning(game);
        run.exitStatus = game.waitForExit(options.deadline);
    }
    run.standardError = withoutCarriageReturns(readFile(run.folder / L"stderr.txt"));
    run.log = StandinLog::read(logFile);
    return run;
}

GameRun runScript(std::vector<std::string> script) {
    GameOptions options;
    options.script = std::move(script);
    return runGame(options);
}

void useRuntimeFolder(const std::wstring& folder) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot write the WebView2 policy key");
    const auto size = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    const LSTATUS written =
        RegSetValueExW(key, kProgramName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), size);
    RegCloseKey(key);
    if (written != ERROR_SUCCESS) throw std::runtime_error("cannot write the WebView2 policy value");
}

void useStandinRuntime() { useRuntimeFolder(standinRuntimeFolder()); }

void removeRuntimePolicy() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, kProgramName);
    RegCloseKey(key);
}

}  // namespace shell_tests
