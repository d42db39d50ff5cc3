/*
 * Starts a program with a merged environment and redirected standard streams, then watches it
 * through its process handle. The constructor opens the stream handles, builds the environment
 * block and passes both to createProcess, which retries one particular start failure. After that,
 * waitForExit and the destructor share the same handle: either may kill the program, and a process
 * that has already ended is left alone.
 */
#include "child_process.h"

#include <iostream>
#include <stdexcept>
#include <thread>

#include "paths.h"

namespace shell_tests {
namespace {

// Environment variable names ignore letter case.
struct NameOrder {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// This process's environment block with `changes` applied, sorted the way
// CreateProcessW wants it.
std::wstring environmentBlock(const std::map<std::wstring, std::wstring>& changes) {
    // With NameOrder, a change to "PATH" finds an inherited "Path" instead of adding a second
    // variable beside it.
    std::map<std::wstring, std::wstring, NameOrder> variables;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            const std::wstring text(entry);
            // Searching from index 1 splits "=C:=C:\dir" into the name "=C:" and the value
            // "C:\dir".
            const auto equals = text.find(L'=', 1);  // "=C:=C:\..." entries start with '='
            if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty())
            variables.erase(name);
        else
            variables[name] = value;
    }
    std::wstring out;
    // Each entry ends with its own null; the extra one after the loop marks the end of the block.
    for (const auto& [name, value] : variables) out += name + L"=" + value + L'\0';
    out += L'\0';
    return out;
}

}  // namespace

// The command line is a mutable string because CreateProcessW may write into its buffer.
BOOL createProcess(const wchar_t* application, std::wstring& commandLine, BOOL inheritHandles, DWORD flags,
                   void* environment, STARTUPINFOW& startup, PROCESS_INFORMATION& started) {
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(application, commandLine.data(), nullptr, nullptr, inheritHandles, flags, environment,
                           nullptr, &startup, &started))
            return TRUE;
        const DWORD error = GetLastError();
        // Any other error returns at once. Three internal errors in a row cost two pauses of 500
        // ms before FALSE is returned.
        if (error != ERROR_INTERNAL_ERROR || attempt == kTries) {
            SetLastError(error);
            return FALSE;
        }
        std::cerr << "Wine could not start " << utf8(commandLine) << " (error " << error << "), starting it again\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

ChildProcess::ChildProcess(const std::wstring& program, const std::map<std::wstring, std::wstring>& environment,
                           const std::wstring& stderrFile) {
    // The child can use these handles only if they are inheritable and createProcess gets TRUE for
    // inheritHandles. This process's copies close when the constructor returns.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Handle errors(CreateFileW(stderrFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!errors) throw std::runtime_error("cannot create " + utf8(stderrFile));
    Handle nothing(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                               OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing.get();
    startup.hStdOutput = nothing.get();
    startup.hStdError = errors.get();
    // The quotes keep a path with spaces together as the child's first argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    std::wstring block = environmentBlock(environment);
    PROCESS_INFORMATION started{};
    if (!createProcess(program.c_str(), commandLine, TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(), startup,
                       started)) {
        throw std::runtime_error("cannot start " + utf8(program) + " (error " + std::to_string(GetLastError()) + ")");
    }
    CloseHandle(started.hThread);
    process_ = Handle(started.hProcess);
    id_ = started.dwProcessId;
}

ChildProcess::~ChildProcess() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        // TerminateProcess only requests the end, so a bounded wait follows.
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

std::optional<DWORD> ChildProcess::waitForExit(std::chrono::milliseconds deadline) {
    // The count becomes a DWORD, so the deadline must be non-negative and below 0xFFFFFFFF, which
    // means INFINITE.
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(deadline.count())) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
        return std::nullopt;
    }
    // Read only once the process has ended, so 259 (STILL_ACTIVE) here would be a real exit
    // status.
    DWORD status = 0;
    GetExitCodeProcess(process_.get(), &status);
    return status;
}

}  // namespace shell_tests
