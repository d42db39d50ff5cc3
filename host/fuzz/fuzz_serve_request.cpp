// Arbitrary URLs through the scheme handler, over the fixture bundles. Beyond
// the sanitizers' checks, it aborts when an answer breaks what the window
// relies on: a bundle with a home page answers every URL with 200, a bundle
// without one answers misses with 500 and the path, and the paths and keys
// the lookup forms are well shaped.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "asset_lookup.h"
#include "asset_path.h"
#include "asset_server.h"
#include "content_type.h"
#include "fixture_bundles.h"

namespace {

using namespace solitaire;

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

void checkAnswer(const AppResponse& response, bool homePresent) {
    check(response.header("Access-Control-Allow-Origin") == "solitaire://localhost", "origin header");
    check(response.headers.size() == 2, "exactly two headers");
    check(response.header("Content-Type").has_value(), "content type");
    if (homePresent) {
        check(response.status == 200, "a bundle with a home page always answers 200");
    } else if (response.status == 500) {
        std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
        check(body.starts_with("asset not found: "), "500 body");
        check(response.header("Content-Type") == "text/plain", "500 type");
    } else {
        check(response.status == 200, "status is 200 or 500");
    }
}

void checkKey(std::string_view candidate) {
    std::string key = assetKeyFor(candidate);
    check(key.starts_with('/'), "key starts with /");
    check(key == "/" || !key.ends_with('/'), "no trailing /");
    check(key.find("//") == std::string::npos, "no empty component");
    check(key.find('\\') == std::string::npos, "no backslash");
    check(key.find("/./") == std::string::npos && !key.ends_with("/."), "no . component");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // As a whole URL (mostly of another origin), and as the part after the
    // application's origin, which reaches the lookup.
    checkAnswer(serveAppRequest(test::fixtureBundle(), input), true);
    checkAnswer(serveAppRequest(test::fixtureBundle(), "solitaire://localhost" + input), true);
    checkAnswer(serveAppRequest(test::noIndexBundle(), "solitaire://localhost" + input), false);

    auto found = lookupAsset(test::noIndexBundle(), input);
    const std::string& path = found ? found->path : found.error().path;
    check(lossyUtf8(path) == path, "normalised path is valid UTF-8");
    checkKey(input);
    checkKey(path);

    (void)sniffContentType({data, size});
    return 0;
}
