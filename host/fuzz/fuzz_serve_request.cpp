// Arbitrary URLs through the scheme handler, over the fixture bundles. Beyond
// the sanitizers' checks, it aborts when an answer breaks what the window
// relies on: a bundle with a home page answers every URL with 200, a bundle
// without one answers misses with 500 and the path, and the paths and keys
// the lookup forms are well shaped.
#include <cstdint>
#include <string>
#include <string_view>

#include "asset_path.h"
#include "asset_server.h"
#include "content_type.h"
#include "fixture_bundles.h"
#include "fuzz_check.h"

namespace {

using namespace solitaire;
using fuzz::check;

// As the program ships: no content-security policy, so two headers.
const SecurityConfig kNoPolicy;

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
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string url = "solitaire://localhost" + std::string(input);

    // The part after the application's origin reaches the lookup, over a
    // bundle with a home page and one without.
    checkAnswer(serveAppRequest(test::fixtureBundle(), url, kNoPolicy), true);
    const AppResponse missing = serveAppRequest(test::noIndexBundle(), url, kNoPolicy);
    checkAnswer(missing, false);
    if (missing.status == 500) {
        std::string_view path(reinterpret_cast<const char*>(missing.body.data()), missing.body.size());
        path.remove_prefix(std::string_view("asset not found: ").size());
        check(isValidUtf8(path), "normalised path is valid UTF-8");
        checkKey(path);
    }
    // As a whole URL: one that does not start with the origin is answered
    // with the home page whatever follows, so only those that start like it
    // are worth the call.
    if (input.starts_with("solitaire")) {
        checkAnswer(serveAppRequest(test::fixtureBundle(), input, kNoPolicy), true);
    }
    checkKey(input);

    (void)sniffContentType({data, size});
    return 0;
}
