#include "asset_lookup.h"

#include <array>

#include "asset_path.h"
#include "log.h"

namespace solitaire {
namespace {

constexpr std::string_view kHome = "index.html";

std::string normalisedPath(std::string_view rawPath) {
    if (rawPath.ends_with('/')) rawPath.remove_suffix(1);
    std::string path = lossyUtf8(percentDecode(rawPath));
    if (path.empty()) return std::string(kHome);
    if (path.front() == '/') path.erase(0, 1);
    return path;
}

// Documents are sent as valid UTF-8; for well-formed files this changes
// nothing, and it is where a content-security policy would be applied.
void reencodeHtml(FoundAsset& asset) {
    if (!asset.key.ends_with(".html")) return;
    std::string_view raw(reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size());
    std::string text = lossyUtf8(raw);
    if (text == raw) return;
    asset.bytes.assign(text.begin(), text.end());
}

}  // namespace

Result<FoundAsset, AssetNotFound> lookupAsset(const AssetBundle& bundle, std::string_view rawPath) {
    std::string path = normalisedPath(rawPath);
    const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html",
                                                   std::string(kHome)};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0) {
            logDebug([&] { return "Asset `" + path + "` not found; fallback to " + candidates[i]; });
        }
        std::string key = assetKeyFor(candidates[i]);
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
