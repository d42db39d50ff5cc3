#include "content_type.h"

#include <array>
#include <cstring>

namespace solitaire {
namespace {

using Span = std::span<const std::uint8_t>;

// The bytes of `pattern` at `offset`; '?' in `mask` positions matches any
// byte.
bool matchesAt(Span bytes, std::size_t offset, std::string_view pattern, std::string_view mask = {}) noexcept {
    if (bytes.size() < offset + pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i < mask.size() && mask[i] == '?') continue;
        if (bytes[offset + i] != static_cast<std::uint8_t>(pattern[i])) return false;
    }
    return true;
}

bool startsWith(Span bytes, std::string_view pattern) noexcept { return matchesAt(bytes, 0, pattern); }

// An ASCII letter-case-insensitive prefix test.
bool startsWithNoCase(Span bytes, std::size_t offset, std::string_view pattern) noexcept {
    if (bytes.size() < offset + pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        auto a = bytes[offset + i];
        auto b = static_cast<std::uint8_t>(pattern[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<std::uint8_t>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

bool isHtmlSpace(std::uint8_t c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// An HTML document: after leading white space, one of the usual opening tags,
// in any letter case, ended by ">" or a space.
bool looksLikeHtml(Span bytes) noexcept {
    static constexpr std::array<std::string_view, 17> kTags = {
        "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
        "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"};
    std::size_t start = 0;
    while (start < bytes.size() && isHtmlSpace(bytes[start])) ++start;
    for (std::string_view tag : kTags) {
        if (!startsWithNoCase(bytes, start, tag)) continue;
        const std::size_t after = start + tag.size();
        if (after < bytes.size() && (bytes[after] == '>' || bytes[after] == ' ')) return true;
    }
    return false;
}

// XML after an optional byte-order mark and white space.
bool looksLikeXml(Span bytes) noexcept {
    std::size_t start = startsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size() && isHtmlSpace(bytes[start])) ++start;
    return startsWithNoCase(bytes, start, "<?xml") && bytes.size() > start + 5 &&
           (isHtmlSpace(bytes[start + 5]) || bytes[start + 5] == '?');
}

// An MPEG audio frame header (layer III, the usual versions) without ID3 tag.
bool isMpegAudioFrame(Span bytes) noexcept {
    if (bytes.size() < 4 || bytes[0] != 0xFF) return false;
    switch (bytes[1]) {
        case 0xFB: case 0xFA: case 0xF3: case 0xF2: case 0xE3: case 0xE2: break;
        default: return false;
    }
    // Bit-rate index 15 and sample-rate index 3 are invalid.
    return (bytes[2] & 0xF0) != 0xF0 && (bytes[2] & 0x0C) != 0x0C;
}

std::optional<std::string_view> isoMediaType(Span bytes) noexcept {
    if (!matchesAt(bytes, 4, "ftyp")) return std::nullopt;
    if (matchesAt(bytes, 8, "avif") || matchesAt(bytes, 8, "avis")) return "image/avif";
    if (matchesAt(bytes, 8, "heic") || matchesAt(bytes, 8, "heix") || matchesAt(bytes, 8, "mif1"))
        return "image/heic";
    if (matchesAt(bytes, 8, "M4A ")) return "audio/mp4";
    if (matchesAt(bytes, 8, "qt  ")) return "video/quicktime";
    if (matchesAt(bytes, 8, "3gp")) return "video/3gpp";
    return "video/mp4";
}

}  // namespace

std::optional<std::string_view> sniffContentType(Span b) noexcept {
    using namespace std::string_view_literals;
    // Images.
    if (startsWith(b, "\x89PNG"sv)) return "image/png";
    if (startsWith(b, "\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (startsWith(b, "GIF87a"sv) || startsWith(b, "GIF89a"sv)) return "image/gif";
    if (matchesAt(b, 0, "RIFF????WEBP"sv, "....????....")) return "image/webp";
    if (startsWith(b, "BM"sv) && matchesAt(b, 6, "\0\0\0\0"sv)) return "image/bmp";
    if (startsWith(b, "II*\0"sv) || startsWith(b, "MM\0*"sv)) return "image/tiff";
    if (startsWith(b, "8BPS"sv)) return "image/vnd.adobe.photoshop";
    if (startsWith(b, "\0\0\x01\0"sv)) return "image/vnd.microsoft.icon";
    if (startsWith(b, "\0\0\x02\0"sv)) return "image/x-icon";  // cursor
    if (startsWith(b, "\xFF\x0A"sv) || startsWith(b, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A"sv)) return "image/jxl";

    // Fonts. Web fonts count only with TrueType outlines; other outlines are
    // left to the extension rule.
    if (startsWith(b, "wOF2\0\x01\0\0"sv)) return "application/font-woff";
    if (startsWith(b, "wOFF\0\x01\0\0"sv)) return "application/font-woff";
    if (startsWith(b, "OTTO"sv)) return "font/otf";
    if (startsWith(b, "\0\x01\0\0\0"sv) || startsWith(b, "true\0"sv)) return "font/ttf";
    if (startsWith(b, "ttcf"sv)) return "font/collection";

    // Audio and video.
    if (startsWith(b, "ID3"sv)) return "audio/mpeg";
    if (isMpegAudioFrame(b)) return "audio/mpeg";
    if (startsWith(b, "OggS\0"sv)) return "audio/ogg";
    if (startsWith(b, "fLaC"sv)) return "audio/flac";
    if (matchesAt(b, 0, "RIFF????WAVE"sv, "....????....")) return "audio/wav";
    if (matchesAt(b, 0, "FORM????AIFF"sv, "....????....")) return "audio/aiff";
    if (startsWith(b, "MThd\0\0\0\x06"sv)) return "audio/midi";
    if (startsWith(b, "#!AMR"sv)) return "audio/amr";
    if (matchesAt(b, 0, "RIFF????AVI "sv, "....????....")) return "video/x-msvideo";
    if (startsWith(b, "\x1A\x45\xDF\xA3"sv)) return "video/webm";
    if (startsWith(b, "FLV\x01"sv)) return "video/x-flv";
    if (startsWith(b, "\0\0\x01\xBA"sv) || startsWith(b, "\0\0\x01\xB3"sv)) return "video/mpeg";
    if (auto iso = isoMediaType(b)) return iso;

    // Archives and office documents.
    if (startsWith(b, "PK\x03\x04"sv)) {
        // OpenDocument and EPUB name their type in an uncompressed first entry.
        if (matchesAt(b, 30, "mimetypeapplication/vnd.oasis.opendocument.text"sv))
            return "application/vnd.oasis.opendocument.text";
        if (matchesAt(b, 30, "mimetypeapplication/vnd.oasis.opendocument.spreadsheet"sv))
            return "application/vnd.oasis.opendocument.spreadsheet";
        if (matchesAt(b, 30, "mimetypeapplication/vnd.oasis.opendocument.presentation"sv))
            return "application/vnd.oasis.opendocument.presentation";
        if (matchesAt(b, 30, "mimetypeapplication/epub+zip"sv)) return "application/epub+zip";
        return "application/zip";
    }
    if (startsWith(b, "PK\x05\x06"sv) || startsWith(b, "PK\x07\x08"sv)) return "application/zip";
    if (startsWith(b, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) return "application/x-ole-storage";
    if (startsWith(b, "%PDF-"sv)) return "application/pdf";
    if (startsWith(b, "{\\rtf"sv)) return "application/rtf";
    if (startsWith(b, "%!PS"sv)) return "application/postscript";
    if (startsWith(b, "\x1F\x8B\x08"sv)) return "application/gzip";
    if (startsWith(b, "BZh"sv)) return "application/x-bzip2";
    if (startsWith(b, "\xFD" "7zXZ\0"sv)) return "application/x-xz";
    if (startsWith(b, "7z\xBC\xAF\x27\x1C"sv)) return "application/x-7z-compressed";
    if (startsWith(b, "Rar!\x1A\x07"sv)) return "application/vnd.rar";
    if (startsWith(b, "\x28\xB5\x2F\xFD"sv)) return "application/zstd";
    if (startsWith(b, "\x04\x22\x4D\x18"sv)) return "application/x-lz4";
    if (startsWith(b, "\x1F\x9D"sv) || startsWith(b, "\x1F\xA0"sv)) return "application/x-compress";
    if (matchesAt(b, 257, "ustar"sv)) return "application/x-tar";
    if (startsWith(b, "!<arch>\n"sv)) return "application/x-archive";
    if (startsWith(b, "\xED\xAB\xEE\xDB"sv)) return "application/x-rpm";
    if (startsWith(b, "MSCF\0\0\0\0"sv)) return "application/vnd.ms-cab-compressed";
    if (startsWith(b, "\0asm"sv)) return "application/wasm";
    if (startsWith(b, "SQLite format 3\0"sv)) return "application/vnd.sqlite3";

    // Text formats.
    if (looksLikeHtml(b)) return "text/html";
    if (looksLikeXml(b)) return "text/xml";
    if (startsWith(b, "#!"sv)) return "text/x-shellscript";
    if (startsWith(b, "\xEF\xBB\xBF"sv) || startsWith(b, "\xFE\xFF"sv) || startsWith(b, "\xFF\xFE"sv))
        return "text/plain";
    return std::nullopt;
}

std::string_view contentTypeForExtension(std::string_view path) noexcept {
    const auto dot = path.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
    if (ext == "js" || ext == "mjs") return "text/javascript";
    if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
    if (ext == "csv") return "text/csv";
    if (ext == "html") return "text/html";
    if (ext == "ico") return "image/vnd.microsoft.icon";
    if (ext == "json") return "application/json";
    if (ext == "jsonld") return "application/ld+json";
    if (ext == "mp4") return "video/mp4";
    if (ext == "rtf") return "application/rtf";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "txt") return "text/plain";
    if (ext == "bin") return "application/octet-stream";
    return "text/html";
}

std::string_view contentTypeFor(Span bytes, std::string_view path) noexcept {
    if (path.ends_with(".svg")) return contentTypeForExtension(path);
    auto sniffed = sniffContentType(bytes);
    if (!sniffed || *sniffed == "text/plain") return contentTypeForExtension(path);
    return *sniffed;
}

}  // namespace solitaire
