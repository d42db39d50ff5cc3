/*
 * Turns request URLs into answers through serveAppRequest and compares status, headers and body
 * with the fixture files on disk. Two tables cover the way from URL to file and the rule for the
 * policy header, the second by setting each answer beside the one the same URL gets without a
 * policy. Other tests call lookupAsset directly and read its log lines, because the order of the
 * fallbacks shows there and not in the answer. The last ones build small bundles in memory, so
 * that blobs can be overwritten and ill-formed text stored without touching the shared fixture.
 */
#include "asset_server.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app_context.h"
#include "asset_lookup.h"
#include "bundle_builder.h"
#include "fixture_bundles.h"
#include "log.h"

namespace solitaire {
namespace {

// As the program ships: no content-security policy.
const SecurityConfig kNoPolicy;

// Binary mode keeps the bytes as stored; text mode on Windows would turn \r\n into \n and the
// comparison with the served body would fail. A file that cannot be opened is reported by name
// through a non-fatal check, so the function still returns, with an empty string.
std::string fixtureFile(const std::string& relative) {
    std::ifstream in(SOLITAIRE_FIXTURE_DIR "/site/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string bodyOf(const AppResponse& response) {
    return std::string(response.body.begin(), response.body.end());
}

// One request and the answer it must get. gtest makes the name part of the test's name, so it has
// to be unique within the table and hold only letters, digits and underscores.
struct ServeCase {
    std::string name;
    std::string url;
    std::string file;  // fixture file whose bytes are the body
    std::string type;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// ServeCase.
void PrintTo(const ServeCase& c, std::ostream* os) { *os << c.url; }

class ServeFixture : public testing::TestWithParam<ServeCase> {};

TEST_P(ServeFixture, AnswersWithFileAndType) {
    const auto& c = GetParam();
    AppResponse response = serveAppRequest(test::fixtureBundle(), c.url, kNoPolicy);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.header("Content-Type"), c.type);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "solitaire://localhost");
    // Without a policy the type and the allowed origin are the whole set, so a header added to all
    // answers fails here for every row.
    EXPECT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(bodyOf(response), fixtureFile(c.file));
}

const std::string origin = "solitaire://localhost";

// A miss is answered with the home page and status 200, but the requested path still counts for
// the type: /no-such-image.svg gets the bytes of index.html as image/svg+xml, while
// /no-such-script.js gets text/html because sniffed HTML outranks the .js ending. Escapes are
// decoded before the path is split, so %2F and %5C both separate folders and lead to
// cards/10H.svg. A .. segment is kept as a plain name, so /cards/../index.html is a miss that ends
// at the home page, not a step up.
INSTANTIATE_TEST_SUITE_P(Paths, ServeFixture, testing::Values(
    ServeCase{"empty_path", origin, "index.html", "text/html"},
    ServeCase{"root", origin + "/", "index.html", "text/html"},
    ServeCase{"home_by_name", origin + "/index.html", "index.html", "text/html"},
    ServeCase{"about", origin + "/about", "about.html", "text/html"},
    ServeCase{"about_slash", origin + "/about/", "about.html", "text/html"},
    ServeCase{"card_query_fragment", origin + "/cards/AS.svg?v=1#top", "cards/AS.svg", "image/svg+xml"},
    ServeCase{"fragment_before_query", origin + "/cards/AS.svg#a?b", "cards/AS.svg", "image/svg+xml"},
    ServeCase{"card_ten", origin + "/cards/10H.svg", "cards/10H.svg", "image/svg+xml"},
    ServeCase{"encoded_slash", origin + "/cards%2F10H.svg", "cards/10H.svg", "image/svg+xml"},
    ServeCase{"backslash_separates", origin + "/cards%5C10H.svg", "cards/10H.svg", "image/svg+xml"},
    ServeCase{"dot_segments", origin + "/cards/./AS.svg", "cards/AS.svg", "image/svg+xml"},
    ServeCase{"unknown_page", origin + "/no-such-page", "index.html", "text/html"},
    ServeCase{"unknown_page_slash", origin + "/no-such-page/", "index.html", "text/html"},
    ServeCase{"unknown_image", origin + "/no-such-image.svg", "index.html", "image/svg+xml"},
    ServeCase{"unknown_script", origin + "/no-such-script.js", "index.html", "text/html"},
    ServeCase{"keys_case_sensitive", origin + "/Index.html", "index.html", "text/html"},
    ServeCase{"not_found_by_name", origin + "/404", "404.html", "text/html"},
    ServeCase{"folder_index", origin + "/docs", "docs/index.html", "text/html"},
    ServeCase{"favicon_sniffed", origin + "/favicon.ico", "favicon.ico", "image/vnd.microsoft.icon"},
    ServeCase{"png", origin + "/cards/FDC.png", "cards/FDC.png", "image/png"},
    ServeCase{"woff2_truetype", origin + "/_app/font-truetype.woff2", "_app/font-truetype.woff2",
              "application/font-woff"},
    ServeCase{"woff2_other_outlines", origin + "/_app/font-cff.woff2", "_app/font-cff.woff2", "text/html"},
    ServeCase{"script", origin + "/_app/app.js", "_app/app.js", "text/javascript"},
    ServeCase{"style_sheet", origin + "/_app/style.css", "_app/style.css", "text/css"},
    ServeCase{"payload", origin + "/index.txt", "index.txt", "text/plain"},
    ServeCase{"html_named_js", origin + "/_app/looks-like-html.js", "_app/looks-like-html.js", "text/html"},
    ServeCase{"stray_percent", origin + "/100%", "index.html", "text/html"},
    ServeCase{"invalid_utf8", origin + "/%FF%C3.svg", "index.html", "image/svg+xml"},
    ServeCase{"parent_segments_stay", origin + "/cards/../index.html", "index.html", "text/html"},
    ServeCase{"other_origin", "http://example.com/cards/AS.svg", "index.html", "text/html"},
    ServeCase{"scheme_only", "solitaire://", "index.html", "text/html"},
    ServeCase{"nul_byte", origin + "/index.html%00", "index.html", "text/html"}),
    [](const auto& tc) { return tc.param.name; });

// A content-security policy goes with every answer the engine renders as a
// page (served as text/html, whatever the file is called), and with nothing
// else; without one, answers carry no such header.
struct PolicyCase {
    std::string name;
    std::optional<std::string> policy;
    std::string url;
    bool expectHeader;
};

void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.url; }

class PolicyHeader : public testing::TestWithParam<PolicyCase> {};

// The same URL is served twice, with the case's policy and with none. The second answer is the
// baseline: a policy may add one header but must leave status and body as they were.
TEST_P(PolicyHeader, GoesWithHtmlAnswersOnly) {
    const auto& c = GetParam();
    const SecurityConfig security{.contentSecurityPolicy = c.policy};
    AppResponse response = serveAppRequest(test::fixtureBundle(), c.url, security);
    AppResponse plain = serveAppRequest(test::fixtureBundle(), c.url, kNoPolicy);
    if (c.expectHeader) {
        EXPECT_EQ(response.header("Content-Security-Policy"), c.policy);
        EXPECT_EQ(response.headers.size(), plain.headers.size() + 1);
    } else {
        EXPECT_EQ(response.header("Content-Security-Policy"), std::nullopt);
        EXPECT_EQ(response.headers, plain.headers);
    }
    EXPECT_EQ(response.status, plain.status);
    EXPECT_EQ(response.body, plain.body);
}

const std::string kPolicy = "default-src 'self'; img-src 'self' data:";

// The last two rows repeat the URLs of home and about without a policy, which ties the header to
// the configuration and not just to the type.
INSTANTIATE_TEST_SUITE_P(Answers, PolicyHeader, testing::Values(
    PolicyCase{"home", kPolicy, origin + "/", true},
    PolicyCase{"about", kPolicy, origin + "/about", true},
    PolicyCase{"unknown_page_falls_back_home", kPolicy, origin + "/no-such-page", true},
    PolicyCase{"html_named_js", kPolicy, origin + "/_app/looks-like-html.js", true},
    PolicyCase{"card", kPolicy, origin + "/cards/AS.svg", false},
    PolicyCase{"script", kPolicy, origin + "/_app/app.js", false},
    PolicyCase{"style_sheet", kPolicy, origin + "/_app/style.css", false},
    PolicyCase{"payload", kPolicy, origin + "/index.txt", false},
    PolicyCase{"home_without_policy", std::nullopt, origin + "/", false},
    PolicyCase{"about_without_policy", std::nullopt, origin + "/about", false}),
    [](const auto& tc) { return tc.param.name; });

// A policy is configured and the root page requested, yet the answer is the plain-text error, so
// the rule for HTML answers leaves the header out.
TEST(ServeAppRequest, MissingAssetCarriesNoPolicy) {
    const SecurityConfig security{.contentSecurityPolicy = kPolicy};
    AppResponse response = serveAppRequest(test::noIndexBundle(), "solitaire://localhost/", security);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.header("Content-Security-Policy"), std::nullopt);
}

// Records what the lookup reports.
struct LogCapture {
    std::vector<std::pair<LogLevel, std::string>> lines;
    // The lambda holds this, so a LogCapture must stay where it was created: a copied sink would
    // still write to the old object's lines. Declaring lines first means it exists before the sink
    // is set and outlives it on destruction.
    ScopedLogSink sink{[this](LogLevel level, std::string_view text) { lines.emplace_back(level, text); }};
};

TEST(LookupAsset, ReportsEachFallbackAtDebugLevel) {
    LogCapture log;
    auto found = lookupAsset(test::fixtureBundle(), "/no-such-page/");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->key, "/index.html");
    EXPECT_EQ(found->path, "no-such-page");
    // Each line names the candidate about to be tried, so three lines stand for four tries:
    // no-such-page, no-such-page.html, no-such-page/index.html and index.html.
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Debug, "Asset `no-such-page` not found; fallback to no-such-page.html"},
        {LogLevel::Debug, "Asset `no-such-page` not found; fallback to no-such-page/index.html"},
        {LogLevel::Debug, "Asset `no-such-page` not found; fallback to index.html"}};
    EXPECT_EQ(log.lines, expected);
}

TEST(LookupAsset, StopsAtTheFirstCandidateFound) {
    LogCapture log;
    auto about = lookupAsset(test::fixtureBundle(), "/about");
    ASSERT_TRUE(about);
    EXPECT_EQ(about->key, "/about.html");
    // /about itself is no key, which logs one line, and /about.html then matches. The exact match
    // for the card below logs nothing, so the total stays at one.
    ASSERT_EQ(log.lines.size(), 1u);

    auto card = lookupAsset(test::fixtureBundle(), "/cards/AS.svg");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->key, "/cards/AS.svg");
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(ServeAppRequest, MissingHomePageAnswers500WithThePath) {
    LogCapture log;
    AppResponse response = serveAppRequest(test::noIndexBundle(), "solitaire://localhost/no%20such/?q", kNoPolicy);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.header("Content-Type"), "text/plain");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "solitaire://localhost");
    // From /no%20such/?q the query is cut, %20 becomes a space and the trailing slash goes. The
    // bare root has no name to report, so the second request below is reported as index.html.
    EXPECT_EQ(bodyOf(response), "asset not found: no such");
    // Calling back() on an empty vector is undefined, so this check has to end the test.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), std::make_pair(LogLevel::Error, std::string("Asset `no such` not found")));

    AppResponse home = serveAppRequest(test::noIndexBundle(), "solitaire://localhost/", kNoPolicy);
    EXPECT_EQ(home.status, 500);
    EXPECT_EQ(bodyOf(home), "asset not found: index.html");

    // What the bundle has is still served.
    AppResponse about = serveAppRequest(test::noIndexBundle(), "solitaire://localhost/about", kNoPolicy);
    EXPECT_EQ(about.status, 200);
}

// WebView2 shows the pages at http://solitaire.localhost: the program's
// handler answers those requests as the scheme's, naming that origin.
TEST(ServeFromBundle, AnswersAWebViewThatReachesTheSchemeOverHttp) {
    static const std::array<std::uint8_t, 32 * 32 * 4> icon{};
    auto context = buildAppContext(makeAppConfig(), test::fixtureBundle(), icon, kAppHttpOrigin);
    ASSERT_TRUE(context.ok());

    const AppResponse card = serveFromBundle("http://solitaire.localhost/cards/AS.svg?x#y", *context);
    EXPECT_EQ(card.status, 200);
    EXPECT_EQ(card.header("Content-Type"), "image/svg+xml");
    EXPECT_EQ(card.header("Access-Control-Allow-Origin"), "http://solitaire.localhost");
    EXPECT_EQ(bodyOf(card), fixtureFile("cards/AS.svg"));

    // Another origin is no path of the bundle's: the home page, as for a miss.
    const AppResponse foreign = serveFromBundle("http://solitaire.localhost.example.com/cards/AS.svg", *context);
    EXPECT_EQ(foreign.status, 200);
    EXPECT_EQ(foreign.header("Content-Type"), "text/html");
    EXPECT_EQ(bodyOf(foreign), fixtureFile("index.html"));
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(ServeAppRequest, CorruptBlobFallsThroughToTheNextCandidate) {
    auto built = bundle::buildBundle({{"/about.html", bytesOf("<p>about</p>")},
                                      {"/about/index.html", bytesOf("<p>about folder</p>")},
                                      {"/index.html", bytesOf("<p>home</p>")}},
                                     {1, 22});
    ASSERT_TRUE(built);
    // Overwrites the blob but leaves its key in the index, so the entry is still found and the
    // failure comes from its data. The ASSERT inside returns from the lambda, not from the test.
    auto damage = [&](std::string_view key) {
        auto view = built->view();
        const BundleEntry* entry = view.find(key);
        ASSERT_NE(entry, nullptr);
        // blobOffset counts from the start of built->data. Filling exactly blobLength bytes leaves
        // the neighbouring blobs readable for the next step.
        std::fill_n(built->data.begin() + entry->blobOffset, entry->blobLength, std::uint8_t{0xFF});
    };
    damage("/about.html");
    EXPECT_EQ(bodyOf(serveAppRequest(built->view(), "solitaire://localhost/about", kNoPolicy)), "<p>about folder</p>");
    damage("/about/index.html");
    EXPECT_EQ(bodyOf(serveAppRequest(built->view(), "solitaire://localhost/about", kNoPolicy)), "<p>home</p>");
    damage("/index.html");
    AppResponse response = serveAppRequest(built->view(), "solitaire://localhost/about", kNoPolicy);
    EXPECT_EQ(response.status, 500);
    // All three files are damaged by now. The message names the requested path, not index.html,
    // which was the last candidate tried.
    EXPECT_EQ(bodyOf(response), "asset not found: about");
}

TEST(ServeAppRequest, DocumentsAreSentAsValidUtf8AndOtherFilesAsStored) {
    // Two ill-formed runs: \xE9 followed by a space, and \xF0\x9F\x82 cut short by the closing
    // tag. Each becomes one three-byte U+FFFD, so the first grows from one byte to three and the
    // second keeps its length. Both files store these same bytes, so the difference between the
    // two bodies comes from their names.
    const std::string broken = "<p>caf\xE9 \xF0\x9F\x82</p>";
    auto built = bundle::buildBundle({{"/index.html", bytesOf(broken)}, {"/raw.txt", bytesOf(broken)}},
                                     {1, 22});
    ASSERT_TRUE(built);
    EXPECT_EQ(bodyOf(serveAppRequest(built->view(), "solitaire://localhost/", kNoPolicy)),
              "<p>caf\xEF\xBF\xBD \xEF\xBF\xBD</p>");
    EXPECT_EQ(bodyOf(serveAppRequest(built->view(), "solitaire://localhost/raw.txt", kNoPolicy)), broken);
}

}  // namespace
}  // namespace solitaire
