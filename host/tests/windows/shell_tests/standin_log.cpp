#include "standin_log.h"

#include <algorithm>
#include <cctype>

#include "paths.h"

namespace shell_tests {
namespace {

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: out += text[i];
        }
    }
    return out;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<std::string> Record::get(std::string_view key) const {
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        if (field.size() > key.size() && field.compare(0, key.size(), key) == 0 && field[key.size()] == '=')
            return field.substr(key.size() + 1);
    }
    return std::nullopt;
}

std::string Record::operator[](std::string_view key) const {
    return get(key).value_or("(no " + std::string(key) + ")");
}

std::string Record::argument(std::size_t index) const {
    return index + 2 < fields.size() ? fields[index + 2] : std::string("(no argument)");
}

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameLetters(key, name)) return value;
    }
    return std::nullopt;
}

StandinLog StandinLog::read(const std::filesystem::path& file) {
    StandinLog log;
    if (!std::filesystem::exists(file)) return log;
    const std::vector<char> bytes = readFile(file);
    log.text_.assign(bytes.begin(), bytes.end());
    std::size_t at = 0;
    while (at < log.text_.size()) {
        auto end = log.text_.find('\n', at);
        if (end == std::string::npos) end = log.text_.size();
        const std::string_view line(log.text_.data() + at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        Record record;
        std::size_t start = 0;
        for (;;) {
            const auto tab = line.find('\t', start);
            record.fields.push_back(unescaped(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        log.records_.push_back(std::move(record));
    }
    return log;
}

std::vector<Record> StandinLog::ofKind(std::string_view kind) const {
    std::vector<Record> out;
    for (const Record& record : records_) {
        if (record.kind() == kind) out.push_back(record);
    }
    return out;
}

std::vector<Record> StandinLog::calls(std::string_view method) const {
    std::vector<Record> out;
    for (const Record& record : records_) {
        if (record.kind() == "call" && record.method() == method) out.push_back(record);
    }
    return out;
}

std::optional<Record> StandinLog::find(std::string_view kind, std::string_view key, std::string_view value) const {
    for (const Record& record : records_) {
        if (record.kind() == kind && record.get(key) == value) return record;
    }
    return std::nullopt;
}

std::vector<Response> StandinLog::responses() const {
    std::vector<Response> out;
    for (const Record& record : records_) {
        if (record.kind() == "response") {
            out.push_back({record, {}});
        } else if (record.kind() == "header" && !out.empty()) {
            out.back().headers.emplace_back(record["name"], record["value"]);
        }
    }
    return out;
}

std::optional<Response> StandinLog::response(std::string_view url) const {
    for (const Response& each : responses()) {
        if (each.record.get("url") == url) return each;
    }
    return std::nullopt;
}

std::vector<Record> StandinLog::during(std::string_view line) const {
    std::vector<Record> out;
    bool inside = false;
    for (const Record& record : records_) {
        if (record.kind() == "command") {
            if (inside) break;
            inside = record.fields.size() > 1 && record.fields[1] == line;
            continue;
        }
        if (inside) out.push_back(record);
    }
    return out;
}

}  // namespace shell_tests
