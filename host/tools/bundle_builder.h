// Builds an asset bundle from a directory of files: keys, deduplicated Brotli
// blobs, the perfect-hash index, and the sources that compile it into a
// program. Used by the solitaire-bundle tool and by tests that need bundles
// of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asset_bundle.h"
#include "result.h"

namespace solitaire::bundle {

struct SourceFile {
    std::string key;  // "/" + path relative to the export root, "/" between folders
    Bytes content;
};

// Every regular file below `root`, keyed and sorted by key (byte order), so
// that the same directory always gives the same bundle. Fails, naming every
// such file, when a file's key is one that no request can reach.
Result<std::vector<SourceFile>> readExportDirectory(const std::filesystem::path& root);

// Why no request path can ever be looked up as `key` (the lookup reads paths
// as UTF-8 and splits them at "/" and "\"), or nothing when one can.
std::optional<std::string> unreachableKeyReason(std::string_view key);

// `name` fit for a message: bytes that are not UTF-8, and control
// characters, written as \xNN.
std::string printableName(std::string_view name);

struct PerfectHash {
    std::uint64_t seed = 0;
    std::vector<std::uint32_t> pilots;  // one per bucket
    std::vector<std::uint32_t> slots;   // entry index per slot, or kEmptyBundleSlot
};

// An index that sends each key (by its position in `keys`) to a slot of its
// own. Fails on duplicate keys.
Result<PerfectHash> buildPerfectHash(const std::vector<std::string_view>& keys);

struct CompressionOptions {
    int quality = 11;
    int windowBits = 22;
    // A file that compression shrinks by less than this share of its size is
    // stored instead (see encodeBlob).
    int storeBelowSavingPercent = 10;
};

struct BuiltBundle {
    Bytes data;  // all keys, then all blobs
    std::vector<BundleEntry> entries;
    PerfectHash index;
    std::size_t blobCount = 0;
    std::uint64_t compressedBytes = 0;    // sum over distinct blobs
    std::uint64_t decompressedBytes = 0;  // sum over all entries
    // Blobs of uncompressed meta-blocks, their bytes, and the bytes they
    // would take compressed: what storing them costs.
    std::size_t storedBlobCount = 0;
    std::uint64_t storedBytes = 0;
    std::uint64_t storedBytesIfCompressed = 0;

    // A view of this bundle; valid while *this lives and is not changed.
    AssetBundle view() const;
};

Result<Bytes> compressBrotli(std::span<const std::uint8_t> input, CompressionOptions options);

struct EncodedBlob {
    Bytes bytes;
    bool stored = false;           // uncompressed meta-blocks
    std::size_t compressedLength = 0;  // the compressed stream's length either way
};

// The blob of one file, always a standard Brotli stream. Compressed, unless
// that saves less than `storeBelowSavingPercent` of the file: then its bytes
// are stored as they are (storeBrotli). Decoding a compressed stream costs
// time for every byte it puts out, and files that barely compress (images
// and fonts that are compressed already) pay that in full for almost no
// bytes saved, where a stored stream decodes at the speed of a copy.
Result<EncodedBlob> encodeBlob(std::span<const std::uint8_t> input, CompressionOptions options);

// Files with byte-identical content share one blob. Keys must be distinct.
Result<BuiltBundle> buildBundle(const std::vector<SourceFile>& files, CompressionOptions options = {});

// The one-line summary the tool prints.
std::string summaryLine(const BuiltBundle& bundle);

// C++ source defining `function` (a qualified name such as
// "solitaire::appBundle") returning the bundle; its packed data is the
// assembler symbol `dataSymbol`.
std::string generateIndexSource(const BuiltBundle& bundle, std::string_view function,
                                std::string_view dataSymbol);

// Assembler source that embeds `dataFile` as the symbol `dataSymbol`.
std::string generateAssemblySource(std::string_view dataSymbol, const std::filesystem::path& dataFile);

}  // namespace solitaire::bundle
