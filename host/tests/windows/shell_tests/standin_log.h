// The stand-in runtime's log of one run of the game (format: see
// standin_runtime/log.h and script.h), read back into records.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell_tests {

struct Record {
    std::vector<std::string> fields;  // unescaped; fields[0] is the kind

    const std::string& kind() const { return fields.front(); }
    // The value of field "key=value", or nothing.
    std::optional<std::string> get(std::string_view key) const;
    // get(key), or "(no <key>)" so a comparison failure shows what was missing.
    std::string operator[](std::string_view key) const;
    // For "call" records: the method ("ICoreWebView2::Navigate") and its arguments.
    std::string method() const { return fields.size() > 1 ? fields[1] : std::string(); }
    std::string argument(std::size_t index) const;
};

// A "response" record with the "header" records after it.
struct Response {
    Record record;
    std::vector<std::pair<std::string, std::string>> headers;

    std::optional<std::string> header(std::string_view name) const;  // ASCII case ignored
};

class StandinLog {
public:
    static StandinLog read(const std::filesystem::path& file);

    const std::vector<Record>& records() const { return records_; }
    const std::string& text() const { return text_; }

    std::vector<Record> ofKind(std::string_view kind) const;
    std::vector<Record> calls(std::string_view method) const;
    // The first record of `kind` whose field `key` is `value`.
    std::optional<Record> find(std::string_view kind, std::string_view key, std::string_view value) const;
    std::vector<Response> responses() const;
    std::optional<Response> response(std::string_view url) const;
    // The records logged while the script command `line` ran (after its
    // "command" record, up to the next one).
    std::vector<Record> during(std::string_view line) const;

private:
    std::vector<Record> records_;
    std::string text_;
};

}  // namespace shell_tests
