// Finding the asset for a request path, with the fallbacks that let the
// page's routes and unknown paths land on a document.
#pragma once

#include <string>
#include <string_view>

#include "asset_bundle.h"
#include "result.h"

namespace solitaire {

struct FoundAsset {
    Bytes bytes;
    std::string key;   // the bundle key that matched, e.g. "/about.html"
    std::string path;  // the normalised request path, e.g. "about"
};

struct AssetNotFound {
    std::string path;  // the normalised request path
};

// Resolves a raw request path ("/cards/AS.svg", "/about/", "", ...):
// one trailing "/" is removed, the rest percent-decoded and read as lossy
// UTF-8, and one leading "/" removed to give the normalised path p ("" gives
// "index.html"). Then p, p + ".html", p + "/index.html" and "index.html" are
// tried in that order, each as a key (see assetKeyFor). An entry that does
// not decompress counts as missing. HTML documents come back as valid UTF-8.
// Each fallback is reported at debug level, total failure at error level.
Result<FoundAsset, AssetNotFound> lookupAsset(const AssetBundle& bundle, std::string_view rawPath);

}  // namespace solitaire
