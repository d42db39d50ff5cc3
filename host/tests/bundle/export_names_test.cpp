// Which export file names the bundle builder accepts: exactly those whose key
// some request path can reach through the lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "asset_lookup.h"
#include "bundle_builder.h"
#include "utf8_path.h"

namespace solitaire {
namespace {
namespace fs = std::filesystem;

// what is printed when a case fails, since the keys themselves may hold bytes that do not print.
struct NameCase {
    const char* what;
    std::string key;
    bool reachable;
};

// Percent-encodes every byte, so the request path carries the key exactly.
std::string requestPathFor(std::string_view key) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string path;
    for (char c : key) {
        // char may be signed, and \xE9 would then shift to a negative index into kHex. As an
        // unsigned byte it gives 14 and 9, hence %E9.
        const auto byte = static_cast<unsigned char>(c);
        path += '%';
        path += kHex[byte >> 4];
        path += kHex[byte & 0xf];
    }
    return path;
}

// The refused keys are those that forming a key from a path cannot produce: backslashes become
// slashes, empty and dot components and a trailing slash are dropped, so /a//b would be asked for
// as /a/b. Dot-dot components are kept, which is why /../x is accepted.
TEST(ExportNames, AKeyIsAcceptedExactlyWhenARequestReachesIt) {
    const std::vector<NameCase> cases = {
        {"plain file", "/index.html", true},
        {"name with spaces and a query sign", "/a b?.txt", true},
        {"nested file", "/cards/AS.svg", true},
        {"non-ASCII UTF-8", "/caf\xC3\xA9.txt", true},
        {"U+FFFD itself", "/\xEF\xBF\xBD.txt", true},
        {"dot-dot component", "/../x", true},
        {"percent sign", "/100%.txt", true},
        {"backslash", "/a\\b.js", false},
        {"Latin-1 byte", "/caf\xE9.txt", false},
        {"surrogate", "/\xED\xA0\x80.txt", false},
        {"overlong slash", "/\xC0\xAF.txt", false},
        {"cut-short sequence", "/\xE2\x82", false},
        {"empty component", "/a//b", false},
        {"dot component", "/./a", false},
        {"trailing slash", "/a/", false},
    };
    for (const auto& c : cases) {
        auto reason = bundle::unreachableKeyReason(c.key);
        EXPECT_EQ(!reason.has_value(), c.reachable) << c.what << ": " << reason.value_or("");
        if (!c.reachable) continue;
        // Accepted keys are looked up, not just allowed: a bundle holding the
        // key (beside a home page to fall back on) serves it under that key.
        std::vector<bundle::SourceFile> files = {{c.key, Bytes{'x'}}};
        // Adding the home page again when it is the key under test would put the same key in the
        // bundle twice.
        if (c.key != "/index.html") files.push_back({"/index.html", Bytes{'h'}});
        auto built = bundle::buildBundle(files, {1, 22});
        ASSERT_TRUE(built) << c.what;
        auto found = lookupAsset(built->view(), "/" + requestPathFor(c.key.substr(1)));
        ASSERT_TRUE(found) << c.what;
        // Finding something proves little, because a miss falls back to the home page; the key has
        // to be the one asked for.
        EXPECT_EQ(found->key, c.key) << c.what;
    }
}

TEST(ExportNames, ReasonsAndNamesArePrintable) {
    // Reading through the optional is valid only for a refused key, and the table above has the
    // same two kinds of name among its refused cases.
    EXPECT_NE(bundle::unreachableKeyReason("/a\\b")->find("backslash"), std::string::npos);
    EXPECT_NE(bundle::unreachableKeyReason("/caf\xE9")->find("UTF-8"), std::string::npos);
    EXPECT_EQ(bundle::printableName("out/caf\xE9.txt"), "out/caf\\xE9.txt");
    // The valid two-byte character stays as it is, while the tab, a control character, is written
    // out as the four characters \x09.
    EXPECT_EQ(bundle::printableName("out/caf\xC3\xA9\t.txt"), "out/caf\xC3\xA9\\x09.txt");
    EXPECT_EQ(bundle::printableName("out/a\\b.js"), "out/a\\b.js");
}

// Gives each test its own folder, named after the test so that two running at once do not delete
// each other's files. It starts with index.html and cards/AS.svg.
class ScratchExport : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) /
                ("export-names-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "cards");
        add("index.html");
        add("cards/AS.svg");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes the name as the file's content. The stream is a temporary, so the file is closed
    // before the next statement, but it creates no folders: only the root and cards exist.
    void add(const std::string& relative) { std::ofstream(root_ / bundle::pathFromUtf8(relative)) << relative; }

    fs::path root_;
};

TEST_F(ScratchExport, EveryUnreachableFileIsNamedAndNothingIsRead) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows file names are UTF-16 and a backslash separates folders: no such file exists";
#endif
    add("cards/a\\b.js");
    add("caf\xE9.txt");
    auto files = bundle::readExportDirectory(root_);
    ASSERT_FALSE(files);
    const std::string& message = files.error().message;
    // Both names must be in the one message, so the scan may not stop at the first bad file. The
    // byte \xE9 is expected in its escaped, printable form.
    EXPECT_NE(message.find((root_ / "cards/a\\b.js").string() + ": the name holds a backslash"), std::string::npos)
        << message;
    EXPECT_NE(message.find((root_ / "caf\\xE9.txt").string() + ": the name is not valid UTF-8"), std::string::npos)
        << message;
    EXPECT_EQ(message.find("AS.svg"), std::string::npos) << message;
}

TEST_F(ScratchExport, ReachableNamesAreRead) {
    add("caf\xC3\xA9.txt");
    auto files = bundle::readExportDirectory(root_);
    ASSERT_TRUE(files) << files.error().message;
    // Two files from SetUp and the one added here. front() below relies on key order: /caf comes
    // before /cards because f sorts before r.
    EXPECT_EQ(files->size(), 3u);
    // The key is the name's UTF-8, whatever the platform stores names as.
    EXPECT_EQ(files->front().key, "/caf\xC3\xA9.txt");
}

}  // namespace
}  // namespace solitaire
