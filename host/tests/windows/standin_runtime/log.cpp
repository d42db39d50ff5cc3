#include "log.h"

#include <windows.h>

#include <atomic>
#include <charconv>
#include <mutex>

namespace standin {

std::wstring environmentVariable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

namespace {

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

class LogFile {
public:
    static LogFile& instance() {
        static LogFile file;
        return file;
    }

    void write(const std::string& line) {
        std::lock_guard lock(mutex_);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(handle_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

    const std::wstring& path() const { return path_; }

private:
    LogFile() : path_(environmentVariable(L"STANDIN_WEBVIEW2_LOG")) {
        if (path_.empty()) return;
        handle_ = CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Kept open until the process ends: objects may log from their
    // destructors while the DLL is being torn down.

    std::mutex mutex_;
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

void logLine(const std::vector<Field>& fields) noexcept {
    try {
        std::string line;
        for (const Field& field : fields) {
            if (!line.empty()) line += '\t';
            line += escaped(field.text);
        }
        line += '\n';
        LogFile::instance().write(line);
    } catch (...) {
        // Out of memory while logging: the line is lost, the call goes on.
    }
}

std::string writeBesideLog(std::string_view stem, std::span<const std::uint8_t> bytes) noexcept {
    try {
        const std::wstring& log = LogFile::instance().path();
        if (log.empty()) return {};
        static std::atomic<int> counter{0};
        const std::string name = std::string(stem) + "-" + std::to_string(++counter) + ".bin";
        const std::wstring folder = log.substr(0, log.find_last_of(L"\\/") + 1);
        const std::wstring path = folder + wide(name);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return "(could not write " + utf8(path) + ")";
        DWORD written = 0;
        const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return ok && written == bytes.size() ? name : "(could not write " + utf8(path) + ")";
    } catch (...) {
        return "(out of memory)";
    }
}

std::string rectText(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

std::string numberText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace standin
