#include "paths.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

namespace shell_tests {

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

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
