// The installer's whole round in one fresh Wine prefix, one CTest entry per
// step (see CMakeLists.txt: they run in this order, each after the one before):
//   Install.*         the silent install puts the zip's files, the shortcut
//                     and the uninstall entry in place;
//   InstalledGame.*   the installed game starts, and, with no WebView2
//                     runtime in the prefix, reports it as the built one does;
//   Uninstall.*       the registered silent uninstall leaves nothing of the
//                     game, its web view's profile included, and nothing else
//                     is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numeric>

#include "game_run.h"
#include "installation.h"
#include "no_runtime_report.h"
#include "paths.h"

namespace package_tests {
namespace {

using namespace std::chrono_literals;
using shell_tests::readFile;
using shell_tests::utf8;

std::string describe(const std::set<std::wstring>& files) {
    std::string out;
    for (const auto& file : files) out += "  " + utf8(file) + "\n";
    return out;
}

std::wstring quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

TEST(Install, SilentInstallPutsTheZipsFilesAShortcutAndAnUninstallEntryInPlace) {
    // The prefix is new and holds no WebView2 runtime: a silent install must
    // not stop to say so.
    const auto status = runToTheEnd(quoted(installer()) + L" /S", 60s);
    ASSERT_TRUE(status) << "the silent install was still running after 60 s (waiting on a dialog?)";
    ASSERT_EQ(*status, 0u);

    const auto folder = installFolder();
    std::set<std::wstring> expected = filesUnder(zipContents());
    ASSERT_FALSE(expected.empty()) << "nothing extracted from the zip in " << zipContents();
    expected.insert(L"uninstall.exe");
    const std::set<std::wstring> installed = filesUnder(folder);
    EXPECT_EQ(installed, expected) << "installed in " << folder << ":\n"
                                   << describe(installed) << "the zip and the uninstaller:\n"
                                   << describe(expected);
    for (const auto& file : filesUnder(zipContents())) {
        if (!installed.contains(file)) continue;
        EXPECT_TRUE(readFile(folder / file) == readFile(zipContents() / file))
            << utf8(file) << " differs between the installed game and the zip";
    }

    const auto program = folder / L"solitaire.exe";
    const auto shortcut = readShortcut(startMenuShortcut());
    ASSERT_TRUE(shortcut) << "no shortcut " << startMenuShortcut();
    EXPECT_TRUE(std::filesystem::equivalent(shortcut->target, program)) << utf8(shortcut->target);
    EXPECT_TRUE(std::filesystem::equivalent(shortcut->iconFile, program)) << utf8(shortcut->iconFile);
    EXPECT_EQ(shortcut->iconIndex, 0);

    // The uninstall entry describes the game as the game describes itself.
    const std::wstring key = uninstallKey();
    const auto uninstaller = folder / L"uninstall.exe";
    const auto publisher = versionString(program, L"CompanyName");
    ASSERT_TRUE(publisher) << "no CompanyName in the installed program's version block";
    const std::pair<const wchar_t*, std::wstring> texts[] = {
        {L"DisplayName", productName()},
        {L"DisplayVersion", version()},
        {L"Publisher", *publisher},
        {L"DisplayIcon", program.wstring() + L",0"},
        {L"InstallLocation", folder.wstring()},
        {L"UninstallString", quoted(uninstaller)},
        {L"QuietUninstallString", quoted(uninstaller) + L" /S"},
    };
    for (const auto& [name, value] : texts) {
        const auto registered = registryText(HKEY_CURRENT_USER, key, name);
        EXPECT_EQ(registered, value) << "HKCU\\" << utf8(key) << " " << utf8(name);
    }
    EXPECT_EQ(registryNumber(HKEY_CURRENT_USER, key, L"NoModify"), 1u);
    EXPECT_EQ(registryNumber(HKEY_CURRENT_USER, key, L"NoRepair"), 1u);
    // In KiB; rounding may cost up to one KiB for each file.
    std::uintmax_t bytes = 0;
    for (const auto& file : installed) bytes += std::filesystem::file_size(folder / file);
    const auto estimated = registryNumber(HKEY_CURRENT_USER, key, L"EstimatedSize");
    ASSERT_TRUE(estimated) << "no EstimatedSize";
    const auto kib = static_cast<double>(bytes) / 1024.0;
    EXPECT_LE(std::abs(static_cast<double>(*estimated) - kib), static_cast<double>(installed.size()))
        << "EstimatedSize " << *estimated << " KiB for " << bytes << " bytes";
}

TEST(InstalledGame, ReportsTheMissingRuntimeAsTheBuiltGameDoes) {
    shell_tests::GameOptions options;
    options.program = (installFolder() / L"solitaire.exe").wstring();
    options.environment[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"";
    shell_tests::expectMissingRuntimeReport(options);
}

void writeFile(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "kept by someone\n";
}

TEST(Uninstall, SilentUninstallLeavesNothingOfTheGameAndTouchesNothingElse) {
    // The web view's profile, as a played game leaves it.
    writeFile(userDataFolder() / L"WebView2" / L"EBWebView" / L"Local State");
    // Neighbours that are not the game's.
    const std::filesystem::path neighbours[] = {
        localAppData() / L"Programs" / L"another game" / L"game.exe",
        localAppData() / L"another program" / L"settings.ini",
    };
    for (const auto& file : neighbours) writeFile(file);

    const auto quietUninstall = registryText(HKEY_CURRENT_USER, uninstallKey(), L"QuietUninstallString");
    ASSERT_TRUE(quietUninstall) << "no QuietUninstallString: was the game installed?";
    const auto status = runToTheEnd(*quietUninstall, 60s);
    ASSERT_TRUE(status) << "the silent uninstall was still running after 60 s";
    EXPECT_EQ(*status, 0u);

    EXPECT_FALSE(std::filesystem::exists(installFolder())) << "left in " << installFolder() << ":\n"
                                                           << describe(filesUnder(installFolder()));
    EXPECT_FALSE(std::filesystem::exists(startMenuShortcut())) << startMenuShortcut();
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey())) << utf8(uninstallKey());
    EXPECT_FALSE(std::filesystem::exists(userDataFolder())) << userDataFolder();
    for (const auto& file : neighbours) EXPECT_TRUE(std::filesystem::exists(file)) << "removed " << file;
}

}  // namespace
}  // namespace package_tests
