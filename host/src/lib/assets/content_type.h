// Choosing the Content-Type of an asset from its bytes and its path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace solitaire {

// The type a signature at the start of `bytes` announces, or nothing. The
// signatures are tested in a fixed order and the first match wins.
std::optional<std::string_view> sniffContentType(std::span<const std::uint8_t> bytes) noexcept;

// The type by the text after the last "." of `path` (the whole path if there
// is none), compared exactly; "text/html" for anything unknown.
std::string_view contentTypeForExtension(std::string_view path) noexcept;

// ".svg" paths go by extension (their XML would sniff as something else);
// other paths by what sniffing finds, unless it finds nothing or only
// "text/plain", in which case by extension.
std::string_view contentTypeFor(std::span<const std::uint8_t> bytes, std::string_view path) noexcept;

}  // namespace solitaire
