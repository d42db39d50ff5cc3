// What the package tests look at: the packages as built, where the installer
// puts the game for the user running the tests, what it registers, and a way
// to run the installer and uninstaller to their very end. The names come
// from the game's own configuration (solitaire::makeAppConfig), so an
// installer that names the game otherwise fails the tests.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace package_tests {

std::wstring productName();  // as the game's configuration has them
std::wstring identifier();
std::wstring version();

std::filesystem::path installer();    // solitaire-<version>-setup-x64.exe
std::filesystem::path zipContents();  // the zip, as check_zip.sh extracted it

std::filesystem::path localAppData();         // %LOCALAPPDATA%
std::filesystem::path installFolder();        // %LOCALAPPDATA%\Programs\<product name>
std::filesystem::path startMenuShortcut();    // <the user's Start menu programs>\<product name>.lnk
std::filesystem::path userDataFolder();       // %LOCALAPPDATA%\<identifier>, the web view's profile's home
std::wstring uninstallKey();                  // under HKCU

// Every file below `folder`, as paths relative to it with "/" between names.
std::set<std::wstring> filesUnder(const std::filesystem::path& folder);

// Runs `commandLine` and waits until it and every process it started have
// ended (an NSIS uninstaller hands its work to a copy of itself and exits).
// The status of the process started, or nothing when they were still
// running at the deadline (all are killed then).
std::optional<DWORD> runToTheEnd(const std::wstring& commandLine, std::chrono::milliseconds deadline);

// A value of `key` under `root`, or nothing when the key or value is
// missing or of another type.
std::optional<std::wstring> registryText(HKEY root, const std::wstring& key, const std::wstring& name);
std::optional<DWORD> registryNumber(HKEY root, const std::wstring& key, const std::wstring& name);
bool registryKeyExists(HKEY root, const std::wstring& key);

struct Shortcut {
    std::wstring target;
    std::wstring iconFile;
    int iconIndex = -1;
};
// What a .lnk file points at, or nothing when it cannot be read.
std::optional<Shortcut> readShortcut(const std::filesystem::path& file);

// A version-information string of a program ("CompanyName", ...).
std::optional<std::wstring> versionString(const std::filesystem::path& program, const std::wstring& name);

}  // namespace package_tests
