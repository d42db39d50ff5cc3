#include "asset_lookup.h"

#include <array>

#include "asset_path.h"
#include "log.h"

namespace solitaire {
namespace {

constexpr std::string_view kHome = "index.html";

std::string normalisedPath(std::string_view rawPath) {
    if (rawPath.ends_with('/')) rawPath.remove_suffix(1);
    std::string path = percentDecode(rawPath);
    if (!isValidUtf8(path)) path = lossyUtf8(path);
    if (path.empty()) return std::string(kHome);
    if (path.front() == '/') path.erase(0, 1);
    return path;
}

// Documents are sent as valid UTF-8; for well-formed files this changes
// nothing.
void reencodeHtml(FoundAsset& asset) {
    if (!asset.key.ends_with(".html")) return;
    std::string_view raw(reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size());
    if (isValidUtf8(raw)) return;
    std::string text = lossyUtf8(raw);
    asset.bytes.assign(text.begin(), text.end());
}

// The candidates in order: p, p + ".html", p + "/index.html", the home page.
struct Candidate {
    bool startsWithPath;
    std::string_view rest;
};
constexpr std::array<Candidate, 4> kCandidates = {
    {{true, ""}, {true, ".html"}, {true, "/index.html"}, {false, kHome}}};

}  // namespace

Result<FoundAsset, AssetNotFound> lookupAsset(const AssetBundle& bundle, std::string_view rawPath) {
    std::string path = normalisedPath(rawPath);
    // Each candidate is only formed when the one before it was missing, in
    // the same two buffers.
    std::string candidate;
    std::string key;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
        candidate.assign(kCandidates[i].startsWithPath ? std::string_view(path) : std::string_view())
            .append(kCandidates[i].rest);
        if (i > 0) {
            logDebug([&] { return "Asset `" + path + "` not found; fallback to " + candidate; });
        }
        assignAssetKey(key, candidate);
        if (auto bytes = bundle.get(key)) {
            FoundAsset found{std::move(*bytes), std::move(key), std::move(path)};
            reencodeHtml(found);
            return found;
        }
    }
    logError([&] { return "Asset `" + path + "` not found"; });
    return fail(AssetNotFound{std::move(path)});
}

}  // namespace solitaire
