/*
 * Checks bundles from building to reading back. Source files become blobs in one block of data,
 * compressed or stored, with an index of entries; a view over the result finds an entry by its
 * exact key and decodes its blob to the file's bytes. Some tests use a bundle generated from the
 * fixture site, others build small ones on the spot, with random but repeatable content. A view
 * points into the built bundle, so that has to stay alive while the view or an entry found through
 * it is used.
 */
#include "asset_bundle.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bundle_builder.h"
#include "stored_brotli.h"
#include "fixture_bundles.h"

namespace solitaire {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Fast to build; the shape of the stream does not depend on the quality.
constexpr bundle::CompressionOptions kQuick{1, 22};

// The message is reported with EXPECT because the ASSERT macros, which return from the function
// without a value, cannot be used in one that returns a bundle.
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
        // A changed key may happen to be another real key: flipping the lowest bit of "/b" gives
        // "/c". Such variants are skipped, since finding them is right.
        auto probe = [&](const std::string& other) {
            if (!keys.contains(other)) {
                EXPECT_EQ(bundle.find(other), nullptr) << other;
            }
        };
        for (std::size_t pos = 0; pos < key.size(); ++pos) {
            std::string changed = key;
            // Flipping a bit always yields a different byte, so no position is tested with the
            // unchanged key.
            changed[pos] = static_cast<char>(changed[pos] ^ 0x01);
            probe(changed);
            std::string recased = key;
            char& c = recased[pos];
            // Upper and lower case of an ASCII letter are 32 apart. Other bytes stay as they are;
            // the variant then equals the key itself and the probe skips it.
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            probe(recased);
        }
        // A perfect hash gives some slot for any text, so a lookup must compare the whole key, its
        // length included. One byte less and one byte more test that.
        probe(key.substr(0, key.size() - 1));
        probe(key + "x");
    }
}

TEST(AssetBundle, GeneratedFixtureBundleFindsExactlyItsKeys) {
    const AssetBundle& bundle = test::fixtureBundle();
    ASSERT_EQ(bundle.size(), 16u);
    expectExactLookup(bundle);
    EXPECT_EQ(bundle.find(""), nullptr);
    // The bundle does not turn a directory into its index page; whoever asks has to name the file.
    EXPECT_EQ(bundle.find("/"), nullptr);
    EXPECT_EQ(bundle.find("/Index.html"), nullptr);
}

TEST(AssetBundle, GeneratedBundleDecompressesToTheFilesBytes) {
    auto files = bundle::readExportDirectory(SOLITAIRE_FIXTURE_DIR "/site");
    ASSERT_TRUE(files);
    const AssetBundle& bundle = test::fixtureBundle();
    // With equal counts and every file found below, the bundle can hold neither fewer nor more
    // files than the directory.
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

    // The total counts the shared content once per file: 4 + 5 + 4 = 13 bytes, although only two
    // blobs hold it.
    auto built = build({{"/a", bytesOf("same")}, {"/b", bytesOf("other")}, {"/c", bytesOf("same")}});
    EXPECT_EQ(built.blobCount, 2u);
    EXPECT_EQ(built.decompressedBytes, 13u);
    // The entries are in key order here, so 0 and 2 are /a and /c, the two files with the same
    // content.
    EXPECT_EQ(built.entries[0].blobOffset, built.entries[2].blobOffset);
    EXPECT_NE(built.entries[0].blobOffset, built.entries[1].blobOffset);
    // Four and five bytes gain nothing from compression: both are stored.
    EXPECT_EQ(bundle::summaryLine(built),
              "3 entries, 2 blobs, " + std::to_string(built.compressedBytes) +
                  " compressed bytes, 13 decompressed bytes; 2 blobs stored uncompressed, " +
                  std::to_string(built.compressedBytes) + " bytes, " +
                  std::to_string(built.storedBytesIfCompressed) + " compressed");
}

TEST(AssetBundle, ExportIsWalkedInKeyOrder) {
    auto files = bundle::readExportDirectory(SOLITAIRE_FIXTURE_DIR "/site");
    ASSERT_TRUE(files);
    std::vector<std::string> keys;
    for (const auto& file : *files) keys.push_back(file.key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), "/404.html");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "/cards/AS.svg"), keys.end());
    // A directory that does not exist is an error, not an export without files.
    EXPECT_FALSE(bundle::readExportDirectory(SOLITAIRE_FIXTURE_DIR "/no-such-dir"));
}

TEST(AssetBundle, PerfectHashPlacesLargeAndAwkwardKeySets) {
    // A fixed seed makes every run test the same keys.
    std::mt19937 random(7);
    // Zero and one are the smallest tables the hash has to cope with; with no files at all, a
    // lookup must still end and find nothing.
    for (std::size_t count : {0u, 1u, 2u, 107u, 5000u}) {
        std::vector<bundle::SourceFile> files;
        std::set<std::string> seen;
        // Repeated keys are dropped, so this runs until enough distinct ones exist. Three letters
        // in lengths 1 to 12 allow 797160 keys, far more than the 5000 needed.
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
            // Compares addresses, not contents: the view hands out pointers into the built
            // bundle's own entries, which keep the order of the files because their keys are
            // sorted.
            ASSERT_EQ(entry, &built.entries[i]) << files[i].key;
        }
        // The keys above use only a, b and c, so this one cannot be among them.
        EXPECT_EQ(view.find("/zzz"), nullptr);
    }
}

TEST(AssetBundle, DuplicateKeysAreRefused) {
    // Calls buildBundle directly, since the helper above would count the refusal as a failed test.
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
    // An empty file is a result that is present and has no bytes; a missing file is no result at
    // all.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto big = view.get("/large");
    ASSERT_TRUE(big);
    EXPECT_EQ(textOf(*big), large);
}

Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    // Keeps the low eight bits of each number drawn. Such bytes have no pattern to compress, and
    // the same seed gives the same bytes again.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Compresses well: a blob of it is compressed.
Bytes textLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    return bytesOf(text);
}

// Stored streams at the edges of their format: the length field's nibble
// counts (4 up to 64 KiB, 5 up to 1 MiB, 6 above), several meta-blocks, every
// way of writing the window size, windows smaller than a meta-block, and no
// data at all. The library's decoder must read each back to the same bytes.
struct StoredCase {
    std::string name;
    std::size_t size;
    int windowBits;
    // Left out, the data is cut only where a meta-block reaches its largest length; a smaller
    // value forces many blocks from little data.
    std::size_t blockLength = bundle::kMaxMetaBlockLength;
};

// GoogleTest finds this function by its name and prints the case by it instead of dumping its
// bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredStream : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredStream, DecodesToTheSameBytes) {
    const StoredCase& c = GetParam();
    // The size doubles as the seed, so cases of different sizes get different but repeatable
    // content.
    const Bytes input = randomBytes(c.size, static_cast<unsigned>(c.size));
    auto stream = bundle::storeBrotli(input, c.windowBits, c.blockLength);
    ASSERT_TRUE(stream) << stream.error().message;
    // Division rounded up: 100000 bytes in blocks of 4099 make 25 blocks, the last one shorter,
    // and an empty input makes none.
    const std::size_t blocks = (c.size + c.blockLength - 1) / c.blockLength;
    // Allows four header bytes for each block and two more for the stream's start and end: at most
    // 100102 bytes for those 25 blocks.
    EXPECT_LE(stream->size(), c.size + 4 * blocks + 2) << "stored, not re-encoded";
    auto decoded = decompressBlob(*stream, c.size);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == input);
    // The stated length is checked both ways.
    EXPECT_FALSE(decompressBlob(*stream, c.size + 1));
    // With no data, size - 1 would wrap round to the largest size_t instead of being one byte too
    // short.
    if (c.size > 0) {
        EXPECT_FALSE(decompressBlob(*stream, c.size - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, StoredStream, testing::Values(
    StoredCase{"empty", 0, 22},
    StoredCase{"one_byte", 1, 22},
    StoredCase{"four_nibbles_full", std::size_t{1} << 16, 22},
    StoredCase{"five_nibbles", (std::size_t{1} << 16) + 1, 22},
    StoredCase{"five_nibbles_full", std::size_t{1} << 20, 22},
    StoredCase{"six_nibbles", (std::size_t{1} << 20) + 1, 22},
    StoredCase{"two_largest_blocks", bundle::kMaxMetaBlockLength + 1, 22},
    StoredCase{"many_blocks", 100000, 22, 4099},
    StoredCase{"window_10_smaller_than_data", 5000, 10},
    StoredCase{"window_16", 70000, 16},
    StoredCase{"window_17", 70000, 17},
    StoredCase{"window_24", 70000, 24}),
    [](const auto& tc) { return tc.param.name; });

TEST(StoredStream, RefusesArgumentsOutsideTheFormat) {
    const Bytes input = randomBytes(10, 1);
    // 9 and 25 lie just outside the window sizes 10 to 24 that the cases above accept. A block
    // length of 0 could not cut any data, and one above the maximum would not fit the length
    // field.
    EXPECT_FALSE(bundle::storeBrotli(input, 9));
    EXPECT_FALSE(bundle::storeBrotli(input, 25));
    EXPECT_FALSE(bundle::storeBrotli(input, 22, 0));
    EXPECT_FALSE(bundle::storeBrotli(input, 22, bundle::kMaxMetaBlockLength + 1));
}

// Which files are stored: those that compression shrinks by less than the
// threshold. Either way the bundle gives back the file.
TEST(AssetBundle, StoresFilesThatBarelyCompress) {
    Bytes mostlyRandom = randomBytes(20000, 5);
    // A twentieth of it made compressible: it saves about 5 %.
    std::fill_n(mostlyRandom.begin(), 1000, std::uint8_t{'x'});
    const Bytes text = textLines(2000);
    const Bytes random = randomBytes(20000, 6);

    // Built with the default options instead of kQuick, so it is the default threshold that
    // decides here.
    auto built = bundle::buildBundle(
        {{"/empty", {}}, {"/mostly-random", mostlyRandom}, {"/random", random}, {"/text", text}}, {});
    ASSERT_TRUE(built) << built.error().message;
    EXPECT_EQ(built->storedBlobCount, 3u);
    auto view = built->view();
    for (const auto& [key, content, stored] :
         {std::tuple{"/empty", Bytes{}, true}, std::tuple{"/mostly-random", mostlyRandom, true},
          std::tuple{"/random", random, true}, std::tuple{"/text", text, false}}) {
        const BundleEntry* entry = view.find(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->fileLength, content.size()) << key;
        // A stored blob is the file and a few header bytes.
        const bool looksStored = entry->blobLength >= content.size();
        // The empty file meets this for any blob length; for the others it holds only if the blob
        // did not shrink below the file.
        EXPECT_EQ(looksStored, stored) << key;
        auto bytes = view.get(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_TRUE(*bytes == content) << key;
    }
    // All four contents differ, so no blob is shared and the compressed total is the sum of the
    // four. Without the one for /text, what remains is the stored ones.
    EXPECT_EQ(built->storedBytes, built->compressedBytes - view.find("/text")->blobLength);
    // Storing costs space: /mostly-random alone would have been about 1000 of its 20000 bytes
    // smaller when compressed.
    EXPECT_GT(built->storedBytes, built->storedBytesIfCompressed);
    EXPECT_EQ(bundle::summaryLine(*built),
              "4 entries, 4 blobs, " + std::to_string(built->compressedBytes) +
                  " compressed bytes, " + std::to_string(built->decompressedBytes) +
                  " decompressed bytes; 3 blobs stored uncompressed, " +
                  std::to_string(built->storedBytes) + " bytes, " +
                  std::to_string(built->storedBytesIfCompressed) + " compressed");

    // A threshold of zero stores nothing but the empty file.
    bundle::CompressionOptions never;
    never.storeBelowSavingPercent = 0;
    auto compressed = bundle::buildBundle({{"/empty", {}}, {"/mostly-random", mostlyRandom}}, never);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(compressed->storedBlobCount, 1u);
}

// A damaged blob must read as absent, never as partial or garbage content,
// whether it was compressed or stored.
struct Damage {
    std::string name;
    // Changes the built data or its index entry in place. A plain function pointer is enough
    // because the lambdas below capture nothing.
    void (*apply)(Bytes& data, BundleEntry& entry);
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedBlob : public testing::TestWithParam<std::tuple<Damage, bool>> {};

TEST_P(DamagedBlob, CountsAsAbsent) {
    const auto& [damage, stored] = GetParam();
    // The content decides the form of the blob: random bytes end up stored, repeated lines
    // compressed. The next line confirms it, so that both decoding paths really are tested.
    auto built = build({{"/doc.txt", stored ? randomBytes(30000, 9) : textLines(2000)}});
    ASSERT_EQ(built.storedBlobCount, stored ? 1u : 0u);
    // The file must be readable before the damage; otherwise its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(built.view().get("/doc.txt"));
    damage.apply(built.data, built.entries[0]);
    // Takes a new view, because appending to the data may have moved it and left an earlier view
    // pointing at the old memory.
    EXPECT_FALSE(built.view().get("/doc.txt"));
    // The index is still searched as before: the key is found, and only decoding the blob tells
    // that its content is unusable.
    EXPECT_NE(built.view().find("/doc.txt"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedBlob, testing::Combine(testing::Values(
    Damage{"garbage", [](Bytes& data, BundleEntry& e) {
        // Overwrites just this blob and leaves both lengths alone, so the decoder has to notice
        // the damage from the bytes themselves.
        std::fill_n(data.begin() + e.blobOffset, e.blobLength, std::uint8_t{0xFF});
    }},
    Damage{"truncated", [](Bytes&, BundleEntry& e) { e.blobLength /= 2; }},
    Damage{"last_byte_missing", [](Bytes&, BundleEntry& e) { e.blobLength -= 1; }},
    Damage{"empty", [](Bytes&, BundleEntry& e) { e.blobLength = 0; }},
    Damage{"trailing_bytes", [](Bytes& data, BundleEntry& e) {
        data.push_back(0);  // the blob is last: grow it by one byte
        e.blobLength += 1;
    }},
    Damage{"longer_than_indexed", [](Bytes&, BundleEntry& e) { e.fileLength -= 1; }},
    Damage{"shorter_than_indexed", [](Bytes&, BundleEntry& e) { e.fileLength += 1; }}),
    testing::Bool()),
    [](const auto& tc) {
        // Each of the seven kinds runs twice, and test names must be unique, so the form of the
        // blob is added to the name.
        return std::get<0>(tc.param).name + (std::get<1>(tc.param) ? "_stored" : "_compressed");
    });

}  // namespace
}  // namespace solitaire
