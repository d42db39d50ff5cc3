/*
 * Checks how a file's content type is chosen, in two layers. The first table gives
 * sniffContentType nothing but leading bytes and expects a type or no answer. The second gives
 * contentTypeFor bytes together with a path and settles which of them wins when they disagree. Its
 * rows build on the first table: bytes that sniff as nothing leave the choice to the extension.
 */
#include "content_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace solitaire {
namespace {

// Returns a view, not a copy, so the text must outlive the span. The test parameters passed in
// here live for the whole test.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct SniffCase {
    std::string name;
    std::string bytes;
    // nullopt means that no signature matched, which is a result of its own and leaves the choice
    // to the path.
    std::optional<std::string> type;
};

void PrintTo(const SniffCase& c, std::ostream* os) { *os << c.name; }

class Sniff : public testing::TestWithParam<SniffCase> {};

TEST_P(Sniff, RecognisesSignatureAtStart) {
    auto found = sniffContentType(bytesOf(GetParam().bytes));
    // The sniffed type is copied into a std::string so that both sides of the comparison are the
    // same optional type.
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, GetParam().type);
}

using namespace std::string_literals;

// The s suffix keeps embedded NUL bytes; a plain literal would end at the first one and leave the
// ico row empty. WOFF fonts need all eight bytes, the tag and then 00 01 00 00, so the seven-byte
// row finds nothing. An HTML tag must be followed by a space or a closing bracket, which is why a
// newline after the p fails. FF FE sets the same first eleven bits as the MP3 frame FF FB, yet has
// to be read as a UTF-16 mark.
INSTANTIATE_TEST_SUITE_P(Signatures, Sniff, testing::Values(
    // The signatures the game's own files depend on.
    SniffCase{"png", "\x89PNG\r\n\x1a\n"s, "image/png"},
    SniffCase{"png_four_bytes", "\x89PNG"s, "image/png"},
    SniffCase{"woff2_truetype", "wOF2\0\x01\0\0rest"s, "application/font-woff"},
    SniffCase{"woff_truetype", "wOFF\0\x01\0\0"s, "application/font-woff"},
    SniffCase{"woff2_cff_outlines", "wOF2OTTOrest"s, std::nullopt},
    SniffCase{"woff2_short", "wOF2\0\x01\0"s, std::nullopt},
    SniffCase{"ico", "\0\0\x01\0\x03\0"s, "image/vnd.microsoft.icon"},
    SniffCase{"html_doctype", "<!DOCTYPE html><html>"s, "text/html"},
    SniffCase{"html_lower_case_after_space", " \t\r\n\f<html lang=en>"s, "text/html"},
    SniffCase{"html_comment", "<!-- c -->"s, "text/html"},
    SniffCase{"html_short_tags", "<p>hi</p>"s, "text/html"},
    SniffCase{"html_b", "<B >"s, "text/html"},
    SniffCase{"html_needs_end_of_tag", "<bodyx>"s, std::nullopt},
    SniffCase{"html_tag_at_end", "<html"s, std::nullopt},
    SniffCase{"html_tag_then_newline", "<p\n>"s, std::nullopt},
    SniffCase{"html_vertical_tab_not_space", "\v<html>"s, std::nullopt},
    // Other formats, so they are not mistaken for documents or scripts.
    SniffCase{"jpeg", "\xFF\xD8\xFF\xE0"s, "image/jpeg"},
    SniffCase{"gif", "GIF89a"s, "image/gif"},
    SniffCase{"webp", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
    SniffCase{"wav", "RIFF\x10\0\0\0WAVEfmt "s, "audio/wav"},
    SniffCase{"bmp", "BM\x36\0\0\0\0\0\0\0\x36\0\0\0"s, "image/bmp"},
    SniffCase{"text_starting_bm", "BMW cars"s, std::nullopt},
    SniffCase{"mp3_id3", "ID3\x04"s, "audio/mpeg"},
    SniffCase{"mp3_frame", "\xFF\xFB\x90\x64"s, "audio/mpeg"},
    SniffCase{"ogg", "OggS\0\x02"s, "audio/ogg"},
    SniffCase{"mp4", "\0\0\0\x18" "ftypisom"s, "video/mp4"},
    SniffCase{"webm", "\x1A\x45\xDF\xA3"s, "video/webm"},
    SniffCase{"zip", "PK\x03\x04\x14\0"s, "application/zip"},
    SniffCase{"ole_office", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s, "application/x-ole-storage"},
    SniffCase{"pdf", "%PDF-1.7"s, "application/pdf"},
    SniffCase{"gzip", "\x1F\x8B\x08\0"s, "application/gzip"},
    SniffCase{"otf", "OTTO\0\x0A"s, "font/otf"},
    SniffCase{"ttf", "\0\x01\0\0\0\x0A"s, "font/ttf"},
    SniffCase{"xml", "<?xml version=\"1.0\"?><svg/>"s, "text/xml"},
    SniffCase{"shell", "#!/bin/sh\n"s, "text/x-shellscript"},
    SniffCase{"utf8_bom", "\xEF\xBB\xBFhello"s, "text/plain"},
    SniffCase{"utf16_bom_not_audio", "\xFF\xFEh\0"s, "text/plain"},
    SniffCase{"script", "export const x = 1;"s, std::nullopt},
    SniffCase{"css", "body{margin:0}"s, std::nullopt},
    SniffCase{"empty", ""s, std::nullopt}),
    [](const auto& tc) { return tc.param.name; });

// Like ServeCase, name ends up in the test's name; path is what the extension is taken from.
struct TypeCase {
    std::string name;
    std::string bytes;
    std::string path;
    std::string type;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.path; }

class ContentType : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, ChoosesBetweenBytesAndPath) {
    EXPECT_EQ(contentTypeFor(bytesOf(GetParam().bytes), GetParam().path), GetParam().type);
}

// The order of the rules: a path ending in .svg decides alone, then a sniffed type other than
// text/plain, then the extension, and text/html when nothing fits. So card.SVG, whose capitals do
// not match, falls to its XML signature and gets text/xml, while data.csv sniffs as text/plain
// because of its byte order mark and is given text/csv by name. The dot in v1.js/readme belongs to
// the folder and gives no script type; in a.js.txt the last dot decides.
INSTANTIATE_TEST_SUITE_P(Rules, ContentType, testing::Values(
    TypeCase{"svg_skips_sniffing", "<!DOCTYPE html>", "no-such-image.svg", "image/svg+xml"},
    TypeCase{"svg_case_counts", "<?xml version=\"1.0\"?>", "card.SVG", "text/xml"},
    TypeCase{"sniffed_html_beats_js", "<!DOCTYPE html>", "no-such-script.js", "text/html"},
    TypeCase{"sniffed_png_beats_txt", "\x89PNG", "a.txt", "image/png"},
    TypeCase{"plain_text_sniff_defers", "\xEF\xBB\xBF" "a,b", "data.csv", "text/csv"},
    TypeCase{"js", "let a;", "_app/x.js", "text/javascript"},
    TypeCase{"mjs", "let a;", "x.mjs", "text/javascript"},
    TypeCase{"css", "a{}", "x.css", "text/css"},
    TypeCase{"less", "a{}", "x.less", "text/css"},
    TypeCase{"sass", "a{}", "x.sass", "text/css"},
    TypeCase{"styl", "a{}", "x.styl", "text/css"},
    TypeCase{"json", "{}", "x.json", "application/json"},
    TypeCase{"jsonld", "{}", "x.jsonld", "application/ld+json"},
    TypeCase{"ico_by_name", "x", "x.ico", "image/vnd.microsoft.icon"},
    TypeCase{"mp4_by_name", "x", "x.mp4", "video/mp4"},
    TypeCase{"rtf_by_name", "x", "x.rtf", "application/rtf"},
    TypeCase{"txt", "0:[]", "index.txt", "text/plain"},
    TypeCase{"bin", "x", "x.bin", "application/octet-stream"},
    TypeCase{"html_by_name", "x", "x.html", "text/html"},
    TypeCase{"extension_case_counts", "let a;", "x.JS", "text/html"},
    TypeCase{"unknown_extension", "x", "x.woff2", "text/html"},
    TypeCase{"woff2_other_outlines", "wOF2OTTO\0\0\0\x30", "_app/f.woff2", "text/html"},
    TypeCase{"no_dot", "x", "about", "text/html"},
    TypeCase{"dot_in_folder_only", "x", "v1.js/readme", "text/html"},
    TypeCase{"last_dot_counts", "x", "a.js.txt", "text/plain"}),
    [](const auto& tc) { return tc.param.name; });

}  // namespace
}  // namespace solitaire
