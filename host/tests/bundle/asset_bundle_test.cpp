#include "asset_bundle.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "bundle_builder.h"
#include "fixture_bundles.h"

namespace solitaire {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Fast to build; the shape of the stream does not depend on the quality.
constexpr bundle::CompressionOptions kQuick{1, 22};

bundle::BuiltBundle build(const std::vector<bundle::SourceFile>& files) {
    auto built = bundle::buildBundle(files, kQuick);
    EXPECT_TRUE(built) << (built ? "" : built.error().message);
    return std::move(built).value();
}

// Every key finds its own entry; changing one byte, or the letter case, of a
// key finds nothing, and so do its prefixes and extensions.
void expectExactLookup(const AssetBundle& bundle) {
    std::set<std::string> keys;
    for (std::size_t i = 0; i < bundle.size(); ++i) keys.emplace(bundle.keyAt(i));
    for (std::size_t i = 0; i < bundle.size(); ++i) {
        const std::string key(bundle.keyAt(i));
        const BundleEntry* entry = bundle.find(key);
        ASSERT_NE(entry, nullptr) << key;
        auto probe = [&](const std::string& other) {
            if (!keys.contains(other)) {
                EXPECT_EQ(bundle.find(other), nullptr) << other;
            }
        };
        for (std::size_t pos = 0; pos < key.size(); ++pos) {
            std::string changed = key;
            changed[pos] = static_cast<char>(changed[pos] ^ 0x01);
            probe(changed);
            std::string recased = key;
            char& c = recased[pos];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            probe(recased);
        }
        probe(key.substr(0, key.size() - 1));
        probe(key + "x");
    }
}

TEST(AssetBundle, GeneratedFixtureBundleFindsExactlyItsKeys) {
    const AssetBundle& bundle = test::fixtureBundle();
    ASSERT_EQ(bundle.size(), 16u);
    expectExactLookup(bundle);
    EXPECT_EQ(bundle.find(""), nullptr);
    EXPECT_EQ(bundle.find("/"), nullptr);
    EXPECT_EQ(bundle.find("/Index.html"), nullptr);
}

TEST(AssetBundle, GeneratedBundleDecompressesToTheFilesBytes) {
    auto files = bundle::readExportDirectory(SOLITAIRE_FIXTURE_DIR "/site");
    ASSERT_TRUE(files);
    const AssetBundle& bundle = test::fixtureBundle();
    ASSERT_EQ(files->size(), bundle.size());
    for (const auto& file : *files) {
        auto bytes = bundle.get(file.key);
        ASSERT_TRUE(bytes) << file.key;
        EXPECT_EQ(*bytes, file.content) << file.key;
    }
}

TEST(AssetBundle, IdenticalFilesShareOneBlob) {
    const AssetBundle& bundle = test::fixtureBundle();
    const BundleEntry* a = bundle.find("/404.html");
    const BundleEntry* b = bundle.find("/_not-found.html");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->blobOffset, b->blobOffset);
    EXPECT_EQ(a->blobLength, b->blobLength);

    auto built = build({{"/a", bytesOf("same")}, {"/b", bytesOf("other")}, {"/c", bytesOf("same")}});
    EXPECT_EQ(built.blobCount, 2u);
    EXPECT_EQ(built.decompressedBytes, 13u);
    EXPECT_EQ(built.entries[0].blobOffset, built.entries[2].blobOffset);
    EXPECT_NE(built.entries[0].blobOffset, built.entries[1].blobOffset);
    EXPECT_EQ(bundle::summaryLine(built),
              "3 entries, 2 blobs, " + std::to_string(built.compressedBytes) +
                  " compressed bytes, 13 decompressed bytes");
}

TEST(AssetBundle, ExportIsWalkedInKeyOrder) {
    auto files = bundle::readExportDirectory(SOLITAIRE_FIXTURE_DIR "/site");
    ASSERT_TRUE(files);
    std::vector<std::string> keys;
    for (const auto& file : *files) keys.push_back(file.key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), "/404.html");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "/cards/AS.svg"), keys.end());
    EXPECT_FALSE(bundle::readExportDirectory(SOLITAIRE_FIXTURE_DIR "/no-such-dir"));
}

TEST(AssetBundle, PerfectHashPlacesLargeAndAwkwardKeySets) {
    std::mt19937 random(7);
    for (std::size_t count : {0u, 1u, 2u, 107u, 5000u}) {
        std::vector<bundle::SourceFile> files;
        std::set<std::string> seen;
        while (files.size() < count) {
            std::string key = "/";
            for (int len = 1 + static_cast<int>(random() % 12); len > 0; --len)
                key.push_back(static_cast<char>('a' + random() % 3));  // many near-identical keys
            if (seen.insert(key).second) files.push_back({key, bytesOf("")});
        }
        auto built = build(files);
        auto view = built.view();
        ASSERT_EQ(view.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const BundleEntry* entry = view.find(files[i].key);
            ASSERT_EQ(entry, &built.entries[i]) << files[i].key;
        }
        EXPECT_EQ(view.find("/zzz"), nullptr);
    }
}

TEST(AssetBundle, DuplicateKeysAreRefused) {
    auto built = bundle::buildBundle({{"/a", bytesOf("1")}, {"/a", bytesOf("2")}}, kQuick);
    ASSERT_FALSE(built);
    EXPECT_NE(built.error().message.find("duplicate key /a"), std::string::npos);
}

TEST(AssetBundle, EmptyFileAndLargeFileRoundTrip) {
    std::string large;
    std::mt19937 random(3);
    for (int i = 0; i < 300000; ++i) large.push_back(static_cast<char>('a' + random() % 4));
    auto built = build({{"/empty", {}}, {"/large", bytesOf(large)}});
    auto view = built.view();
    auto empty = view.get("/empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto big = view.get("/large");
    ASSERT_TRUE(big);
    EXPECT_EQ(textOf(*big), large);
}

// A damaged blob must read as absent, never as partial or garbage content.
struct Damage {
    std::string name;
    void (*apply)(Bytes& data, BundleEntry& entry);
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedBlob : public testing::TestWithParam<Damage> {};

TEST_P(DamagedBlob, CountsAsAbsent) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    auto built = build({{"/doc.txt", bytesOf(text)}});
    ASSERT_TRUE(built.view().get("/doc.txt"));
    GetParam().apply(built.data, built.entries[0]);
    EXPECT_FALSE(built.view().get("/doc.txt"));
    EXPECT_NE(built.view().find("/doc.txt"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedBlob, testing::Values(
    Damage{"garbage", [](Bytes& data, BundleEntry& e) {
        std::fill_n(data.begin() + e.blobOffset, e.blobLength, std::uint8_t{0xFF});
    }},
    Damage{"truncated", [](Bytes&, BundleEntry& e) { e.blobLength /= 2; }},
    Damage{"empty", [](Bytes&, BundleEntry& e) { e.blobLength = 0; }},
    Damage{"trailing_bytes", [](Bytes& data, BundleEntry& e) {
        data.push_back(0);  // the blob is last: grow it by one byte
        e.blobLength += 1;
    }}),
    [](const auto& tc) { return tc.param.name; });

}  // namespace
}  // namespace solitaire
