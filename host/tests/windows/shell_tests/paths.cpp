#include "paths.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

namespace shell_tests {

std::wstring windowsPath(std::string_view unixPath) {
    std::wstring path = L"Z:" + wide(unixPath);
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

std::wstring gameProgram() { return windowsPath(SHELL_TESTS_GAME); }
std::wstring standinRuntimeFolder() { return windowsPath(SHELL_TESTS_STANDIN_RUNTIME); }
std::wstring frontEndExport() { return windowsPath(SHELL_TESTS_EXPORT); }

std::filesystem::path scratchFolder() {
    const auto* unit = testing::UnitTest::GetInstance();
    const auto* test = unit->current_test_info();
    const auto* suite = unit->current_test_suite();
    std::string name = test    ? std::string(test->test_suite_name()) + "." + test->name()
                       : suite ? std::string(suite->name())
                               : std::string("scratch");
    for (char& c : name) {
        if (c == '/') c = '_';  // parameterised names
    }
    const std::filesystem::path folder = std::filesystem::path(windowsPath(SHELL_TESTS_SCRATCH)) / wide(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<char> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace shell_tests
