// The game as a child process of the test: started with an environment of
// the test's choosing and its standard error going to a file, waited for
// with a deadline, and killed when the deadline passes, so a hung program
// fails its test instead of hanging CTest.
#pragma once

#include <windows.h>

#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <string>

namespace shell_tests {

// Owns one kernel handle.
class Handle {
public:
    Handle() noexcept = default;
    explicit Handle(HANDLE h) noexcept : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(h_, other.h_);
        return *this;
    }
    ~Handle() {
        if (h_) CloseHandle(h_);
    }
    HANDLE get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != nullptr; }

private:
    HANDLE h_ = nullptr;
};

// CreateProcessW with these arguments, tried up to three times while it
// fails with ERROR_INTERNAL_ERROR. That is Wine saying the new process's
// Unix side ended before Wine had started it, before any of the program's
// own code ran (its imports, crashes in its startup and the like fail later
// or with their own status); it happens, rarely and silently, on a loaded
// machine, and says nothing about the program. Each retry is reported on
// standard error.
BOOL createProcess(const wchar_t* application, std::wstring& commandLine, BOOL inheritHandles, DWORD flags,
                   void* environment, STARTUPINFOW& startup, PROCESS_INFORMATION& started);

class ChildProcess {
public:
    // Starts `program` with this process's environment, changed by
    // `environment` (an empty value removes the variable); standard error
    // goes to `stderrFile`. Throws std::runtime_error when it cannot start.
    ChildProcess(const std::wstring& program, const std::map<std::wstring, std::wstring>& environment,
                 const std::wstring& stderrFile);
    // Kills the program if it is still running.
    ~ChildProcess();

    DWORD id() const noexcept { return id_; }
    HANDLE handle() const noexcept { return process_.get(); }

    // The exit status, or nothing when the program was still running at
    // the deadline (it is killed then).
    std::optional<DWORD> waitForExit(std::chrono::milliseconds deadline);

private:
    Handle process_;
    DWORD id_ = 0;
};

}  // namespace shell_tests
