// The stand-in's record of what the shell did, for the tests to read: a UTF-8
// text file named by STANDIN_WEBVIEW2_LOG, one line per record, fields
// separated by tabs, written through as each line is complete (a killed
// program leaves every line it wrote). Within a field, a backslash, tab,
// carriage return and line feed are written as \\, \t, \r and \n.
//
// Without STANDIN_WEBVIEW2_LOG nothing is written.
#pragma once

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wide_text.h"

namespace standin {

// The value of an environment variable of this process, empty when unset.
std::wstring environmentVariable(const wchar_t* name);

inline std::string utf8(std::wstring_view text) { return solitaire::win32::toUtf8(text); }
inline std::wstring wide(std::string_view text) { return solitaire::win32::toWide(text); }

// One field of a line: text (UTF-8 or UTF-16) or a number.
struct Field {
    std::string text;
    Field(std::string_view t) : text(t) {}
    Field(const char* t) : text(t ? t : "") {}
    Field(const std::string& t) : text(t) {}
    Field(std::wstring_view t) : text(utf8(t)) {}
    Field(const wchar_t* t) : text(t ? utf8(t) : std::string()) {}
    Field(const std::wstring& t) : text(utf8(t)) {}
    template <std::integral T>
    Field(T value) : text(std::to_string(static_cast<long long>(value))) {}
};

void logLine(const std::vector<Field>& fields) noexcept;

// A rectangle as "left,top,right,bottom".
std::string rectText(const RECT& rect);
// The shortest text that reads back as exactly `value`.
std::string numberText(double value);

// Writes `bytes` to a new file beside the log and returns its name (without
// folder), or "" when there is no log.
std::string writeBesideLog(std::string_view stem, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace standin
