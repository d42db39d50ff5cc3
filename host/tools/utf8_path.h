// File names as UTF-8 text, the form the bundle's keys and messages use, on
// every platform. POSIX names are bytes and pass through as they are (names
// that are not UTF-8 included: the builder reports those itself). Windows
// names are UTF-16, and path::string() or a path built from a plain string
// would go through the ANSI code page, which garbles or refuses whatever it
// cannot represent.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace solitaire::bundle {

// In the platform's own form, for messages.
inline std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// With '/' between the names, for keys.
inline std::string utf8GenericText(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace solitaire::bundle
