// The compiled-in configuration, the context built from it, and how the
// application's pages are addressed.
#include <gtest/gtest.h>

#include <string>

#include "app_config.h"
#include "app_scheme.h"
#include "test_context.h"

namespace solitaire {
namespace {

// Pins the built-in configuration value by value, so a deliberate change to it has to be made here
// as well.
TEST(AppConfigTest, DescribesTheProgramAndItsOneFixedWindow) {
    const AppConfig config = makeAppConfig();
    EXPECT_EQ(config.identity.productName, "solitaire by tarnwick");
    EXPECT_EQ(config.identity.version, "0.1.0");
    EXPECT_EQ(config.identity.identifier, "com.tarnwick.solitaire");
    EXPECT_FALSE(config.security.contentSecurityPolicy.has_value());

    // An ASSERT, since front() on an empty list is undefined and the test must stop before it.
    ASSERT_EQ(config.windows.size(), 1u);
    const WindowConfig& main = config.windows.front();
    EXPECT_EQ(main.label, "main");
    EXPECT_TRUE(main.createAtStart);
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "solitaire by tarnwick");
    EXPECT_EQ(main.contentSize.width, 800);
    EXPECT_EQ(main.contentSize.height, 850);
    EXPECT_FALSE(main.resizable);
    EXPECT_EQ(main.backgroundColor, 0x000000ffU);
    EXPECT_FALSE(main.position.has_value());
    EXPECT_FALSE(main.center);
    EXPECT_FALSE(main.minSize.has_value());
    EXPECT_FALSE(main.maxSize.has_value());
    // Maximizable stands beside a window that is not resizable: windowStyle then gives a maximise
    // box but no sizing frame.
    EXPECT_TRUE(main.decorations && main.closable && main.minimizable && main.maximizable);
    EXPECT_FALSE(main.webview.zoomHotkeys);
    // The setting is optional, and both unset and false pass here.
    EXPECT_FALSE(main.webview.developerTools.value_or(false));
}

TEST(AppContextTest, CarriesPackageInfoIconAndResolvedCapabilities) {
    const AppContext context = testing::makeTestContext();
    EXPECT_EQ(context.package.name, "solitaire by tarnwick");
    EXPECT_EQ(context.package.version, "0.1.0");
    // Compares addresses: the context points at the bundle it was given and holds no copy, so the
    // bundle has to outlive it.
    EXPECT_EQ(context.bundle, &testing::emptyBundle());
    EXPECT_EQ(context.windowIcon.width, 32u);
    EXPECT_EQ(context.windowIcon.height, 32u);
    // 32 x 32 pixels of 4 bytes each make 4096. iconFromRgba returns no icon when the byte count
    // does not match width and height.
    EXPECT_EQ(context.windowIcon.rgba.size(), 4096u);
    // The number of commands resolved for the window labelled main. Granting or removing
    // permissions so that this total changes means changing the number too.
    EXPECT_EQ(context.capabilities.commandCount("main"), 92u);
}

TEST(AppContextTest, RefusesAnIconThatIsNot32By32Rgba) {
    // One byte short of the 4096 that a 32 x 32 icon takes, so a check that merely asks for some
    // pixels would not pass this test.
    const std::array<std::uint8_t, 4095> shortIcon{};
    auto context = buildAppContext(makeAppConfig(), testing::emptyBundle(), shortIcon);
    ASSERT_FALSE(context.ok());
    EXPECT_NE(context.error().message.find("4095 bytes"), std::string::npos);
}

TEST(AppContextTest, RefusesAConfigurationGrantingAnUnknownPermissionSet) {
    AppConfig config = makeAppConfig();
    // The rest of the configuration is the built-in one, so the refusal comes from this added set,
    // and the error must name it.
    config.capabilities.front().permissions.push_back("core:shell:default");
    auto context = buildAppContext(std::move(config), testing::emptyBundle(), testing::blankIcon());
    ASSERT_FALSE(context.ok());
    EXPECT_NE(context.error().message.find("core:shell:default"), std::string::npos);
}

TEST(AppSchemeTest, OpensPagesUnderTheApplicationScheme) {
    EXPECT_EQ(appUrl("index.html"), "solitaire://localhost/index.html");
    // A leading slash is not doubled: both spellings of a path give one slash after the host.
    EXPECT_EQ(appUrl("/about.html"), "solitaire://localhost/about.html");
    EXPECT_EQ(appUrl("index.html", kAppHttpOrigin), "http://solitaire.localhost/index.html");
}

// A web view that reaches the scheme over HTTP: its requests at the pages'
// HTTP origin reach the handler as the scheme's, and nothing else does.
TEST(AppSchemeTest, MapsOnlyThePagesHttpOriginToTheScheme) {
    // The origin has to be followed by a slash, a question mark or the end of the URL. A bare
    // prefix comparison would also take localhost.example.com and the address with port 8080. URLs
    // that do not match come back unchanged, the empty one included.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"http://solitaire.localhost/cards/AS.svg?x#y", "solitaire://localhost/cards/AS.svg?x#y"},
        {"http://solitaire.localhost/", "solitaire://localhost/"},
        {"http://solitaire.localhost", "solitaire://localhost"},
        {"http://solitaire.localhost?q", "solitaire://localhost?q"},
        {"http://solitaire.localhost.example.com/x", "http://solitaire.localhost.example.com/x"},
        {"http://solitaire.localhost:8080/x", "http://solitaire.localhost:8080/x"},
        {"https://solitaire.localhost/x", "https://solitaire.localhost/x"},
        {"http://evil@solitaire.localhost/x", "http://evil@solitaire.localhost/x"},
        {"", ""},
    };
    for (const auto& [url, mapped] : cases) EXPECT_EQ(schemeUrl(url, kAppHttpOrigin), mapped) << url;
    // With the scheme's own origin there is nothing to translate, and the URL comes back as it
    // was.
    EXPECT_EQ(schemeUrl("solitaire://localhost/a", kAppSchemeOrigin), "solitaire://localhost/a");
}

// The origin given when the context is built reaches both the page check and the capabilities.
// Pages under the custom scheme are then refused, since one context accepts one origin.
TEST(AppContextTest, GrantsItsCapabilitiesToThePagesOrigin) {
    auto context = buildAppContext(makeAppConfig(), testing::emptyBundle(), testing::blankIcon(), kAppHttpOrigin);
    ASSERT_TRUE(context.ok());
    EXPECT_EQ(context->pageOrigin, kAppHttpOrigin);
    EXPECT_EQ(context->capabilities.appOrigin(), kAppHttpOrigin);
    EXPECT_TRUE(isAppNavigation("http://solitaire.localhost/about", context->pageOrigin));
    EXPECT_FALSE(isAppNavigation("solitaire://localhost/about", context->pageOrigin));
}

struct NavigationCase {
    std::string url;
    std::string origin;
    bool allowed;
};

// A URL the page can build in a loop: `depth` blob: prefixes on one of its own.
std::string nestedBlobs(std::size_t depth) {
    std::string url;
    // Five characters for each prefix, and 24 to cover the 23 of the address at the end. A depth
    // of 100,000 reserves 500,024, so the loop appends without reallocating.
    url.reserve(depth * 5 + 24);
    for (std::size_t i = 0; i < depth; ++i) url += "blob:";
    return url + "solitaire://localhost/x";
}

class NavigationTest : public ::testing::TestWithParam<NavigationCase> {};

// Runs once for each case below. No origin is passed to isAppNavigation, so its default applies,
// under which pages of the custom scheme are allowed.
TEST_P(NavigationTest, AllowsOnlyTheApplicationsOwnPages) {
    EXPECT_EQ(originOf(GetParam().url), GetParam().origin);
    EXPECT_EQ(isAppNavigation(GetParam().url), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, NavigationTest,
    ::testing::Values(
        NavigationCase{"solitaire://localhost/index.html", "solitaire://localhost", true},
        NavigationCase{"solitaire://localhost", "solitaire://localhost", true},
        NavigationCase{"SOLITAIRE://LocalHost/about.html?x#y", "solitaire://localhost", true},
        NavigationCase{"blob:solitaire://localhost/7c1e", "solitaire://localhost", true},
        NavigationCase{"BLOB:solitaire://localhost/7c1e", "solitaire://localhost", true},
        // A blob URL inside a blob URL names no page: its origin is opaque.
        NavigationCase{"blob:blob:solitaire://localhost/7c1e", "", false},
        NavigationCase{nestedBlobs(100'000), "", false},
        NavigationCase{"blob:", "", false},
        NavigationCase{"blob:about:blank", "", false},
        // Blank documents would leave the window black.
        NavigationCase{"about:blank", "", false},
        NavigationCase{"about:srcdoc", "", false},
        NavigationCase{"solitaire://localhost.example.com/", "solitaire://localhost.example.com", false},
        NavigationCase{"solitaire://localhost:8080/", "solitaire://localhost:8080", false},
        NavigationCase{"solitaire://evil@example.com/", "solitaire://example.com", false},
        NavigationCase{"https://localhost/index.html", "https://localhost", false},
        NavigationCase{"file:///etc/passwd", "", false},
        NavigationCase{"data:text/html,<p>hi</p>", "", false},
        NavigationCase{"javascript:alert(1)", "", false},
        NavigationCase{"", "", false},
        NavigationCase{"/index.html", "", false}));

}  // namespace
}  // namespace solitaire
