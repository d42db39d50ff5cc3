#include "asset_path.h"

namespace solitaire {
namespace {

int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of a well-formed sequence led by `lead`, 0 for a byte that
// cannot start one.
int sequenceLength(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The allowed range of the byte after `lead`; it is narrower than 80..BF for
// a few leads to exclude overlong forms, surrogates and values past U+10FFFF.
bool secondByteFits(unsigned char lead, unsigned char next) noexcept {
    switch (lead) {
        case 0xE0: return next >= 0xA0 && next <= 0xBF;
        case 0xED: return next >= 0x80 && next <= 0x9F;
        case 0xF0: return next >= 0x90 && next <= 0xBF;
        case 0xF4: return next >= 0x80 && next <= 0x8F;
        default: return next >= 0x80 && next <= 0xBF;
    }
}

struct Sequence {
    std::size_t length;  // bytes taken
    bool wellFormed;     // false: those bytes are one maximal ill-formed subpart
};

// The sequence that starts at `i`.
Sequence sequenceAt(std::string_view bytes, std::size_t i) noexcept {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return {1, true};
    const int length = sequenceLength(lead);
    if (length == 0) return {1, false};
    // Take continuation bytes while they fit; stop at the first that does
    // not, which then starts the next sequence.
    int taken = 1;
    while (taken < length && i + static_cast<std::size_t>(taken) < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(taken)]);
        bool fits = taken == 1 ? secondByteFits(lead, next) : (next >= 0x80 && next <= 0xBF);
        if (!fits) break;
        ++taken;
    }
    return {static_cast<std::size_t>(taken), taken == length};
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && text.size() - i >= 3) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string lossyUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Sequence sequence = sequenceAt(bytes, i);
        if (sequence.wellFormed) {
            out.append(bytes.substr(i, sequence.length));
        } else {
            out.append(kReplacement);
        }
        i += sequence.length;
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) noexcept {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Sequence sequence = sequenceAt(bytes, i);
        if (!sequence.wellFormed) return false;
        i += sequence.length;
    }
    return true;
}

std::string_view validUtf8Prefix(std::string_view bytes, std::size_t maxBytes) noexcept {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const Sequence sequence = sequenceAt(bytes, end);
        if (!sequence.wellFormed || end + sequence.length > maxBytes) break;
        end += sequence.length;
    }
    return bytes.substr(0, end);
}

std::string assetKeyFor(std::string_view candidate) {
    std::string key;
    assignAssetKey(key, candidate);
    return key;
}

void assignAssetKey(std::string& key, std::string_view candidate) {
    key.clear();
    key.reserve(candidate.size() + 1);
    std::size_t start = 0;
    while (start <= candidate.size()) {
        std::size_t end = candidate.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = candidate.size();
        std::string_view component = candidate.substr(start, end - start);
        if (!component.empty() && component != ".") {
            key.push_back('/');
            key.append(component);
        }
        start = end + 1;
    }
    if (key.empty()) key.push_back('/');
}

}  // namespace solitaire
