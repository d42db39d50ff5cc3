#include "bundle_builder.h"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>
#include <system_error>

#include "asset_path.h"
#include "bundle_hash.h"
#include "stored_brotli.h"
#include "utf8_path.h"

namespace solitaire::bundle {
namespace fs = std::filesystem;

namespace {

Result<Bytes> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + utf8Text(path));
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot read " + utf8Text(path));
    return bytes;
}

// SplitMix64's next output.
std::uint64_t nextSeed(std::uint64_t& state) { return mixBits(state += kGoldenGamma); }

// Tries to place every bucket with one seed; false when some bucket finds no
// pilot within the limit (the caller then tries another seed).
bool placeBuckets(const std::vector<std::string_view>& keys, std::uint64_t seed, PerfectHash& out) {
    const auto bucketCount = static_cast<std::uint32_t>(out.pilots.size());
    const auto slotCount = static_cast<std::uint32_t>(out.slots.size());
    std::vector<std::uint64_t> hashes(keys.size());
    std::vector<std::vector<std::uint32_t>> buckets(bucketCount);
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        hashes[i] = hashBundleKey(keys[i], seed);
        buckets[bundleBucket(hashes[i], bucketCount)].push_back(i);
    }
    // Largest buckets first, while the table is still empty.
    std::vector<std::uint32_t> order(bucketCount);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    std::fill(out.slots.begin(), out.slots.end(), kEmptyBundleSlot);
    std::fill(out.pilots.begin(), out.pilots.end(), 0u);
    std::vector<std::uint32_t> taken;
    for (std::uint32_t b : order) {
        const auto& members = buckets[b];
        if (members.empty()) break;
        bool placed = false;
        for (std::uint32_t pilot = 0; pilot < (1u << 16) && !placed; ++pilot) {
            taken.clear();
            placed = true;
            for (std::uint32_t key : members) {
                std::uint32_t slot = bundleSlot(hashes[key], pilot, slotCount);
                if (out.slots[slot] != kEmptyBundleSlot ||
                    std::find(taken.begin(), taken.end(), slot) != taken.end()) {
                    placed = false;
                    break;
                }
                taken.push_back(slot);
            }
            if (placed) {
                out.pilots[b] = pilot;
                for (std::size_t k = 0; k < members.size(); ++k) out.slots[taken[k]] = members[k];
            }
        }
        if (!placed) return false;
    }
    out.seed = seed;
    return true;
}

std::string escapeForAssembler(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

Result<std::vector<SourceFile>> readExportDirectory(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return fail("not a directory: " + utf8Text(root));

    std::vector<SourceFile> files;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) return fail("cannot list " + utf8Text(root) + ": " + ec.message());
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return fail("cannot list " + utf8Text(root) + ": " + ec.message());
        if (!it->is_regular_file(ec)) continue;
        fs::path relative = it->path().lexically_relative(root);
        auto content = readFile(it->path());
        if (!content) return fail(content.error());
        files.push_back({"/" + utf8GenericText(relative), std::move(*content)});
    }
    if (ec) return fail("cannot list " + utf8Text(root) + ": " + ec.message());
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });

    // Such a file would be bundled and never served; better to stop the build.
    std::string unreachable;
    for (const auto& file : files) {
        if (auto reason = unreachableKeyReason(file.key)) {
            const fs::path path = root / pathFromUtf8(file.key.substr(1));
            unreachable += "\n  " + printableName(utf8Text(path)) + ": " + *reason;
        }
    }
    if (!unreachable.empty())
        return fail("no request can reach these files; rename them:" + unreachable);
    return files;
}

std::optional<std::string> unreachableKeyReason(std::string_view key) {
    if (!isValidUtf8(key)) return "the name is not valid UTF-8, and request paths are read as UTF-8";
    if (key.find('\\') != std::string_view::npos)
        return "the name holds a backslash, which request paths treat as a folder separator";
    if (std::string formed = assetKeyFor(key); formed != key)
        return "request paths give the key " + printableName(formed) + ", never " + printableName(key);
    return std::nullopt;
}

std::string printableName(std::string_view name) {
    const bool utf8 = isValidUtf8(name);
    std::string out;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || (!utf8 && byte >= 0x80)) {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

Result<PerfectHash> buildPerfectHash(const std::vector<std::string_view>& keys) {
    std::vector<std::string_view> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    if (auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end())
        return fail("duplicate key " + std::string(*dup));
    if (keys.size() >= kEmptyBundleSlot / 2) return fail("too many keys");

    const auto n = static_cast<std::uint32_t>(keys.size());
    PerfectHash hash;
    hash.pilots.assign(std::max(1u, n / 3 + 1), 0u);
    hash.slots.assign(std::max(1u, n + n / 4 + 1), kEmptyBundleSlot);
    std::uint64_t state = 0x5eedba5eull;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (placeBuckets(keys, nextSeed(state), hash)) return hash;
    }
    return fail("no perfect hash found for " + std::to_string(n) + " keys");
}

Result<Bytes> compressBrotli(std::span<const std::uint8_t> input, CompressionOptions options) {
    std::size_t capacity = BrotliEncoderMaxCompressedSize(input.size());
    if (capacity == 0) return fail("input too large to compress");
    Bytes out(capacity);
    if (!BrotliEncoderCompress(options.quality, options.windowBits, BROTLI_MODE_GENERIC, input.size(),
                               input.data(), &capacity, out.data()))
        return fail("brotli compression failed");
    out.resize(capacity);
    return out;
}

Result<EncodedBlob> encodeBlob(std::span<const std::uint8_t> input, CompressionOptions options) {
    auto compressed = compressBrotli(input, options);
    if (!compressed) return fail(compressed.error());
    const std::size_t compressedLength = compressed->size();
    const std::uint64_t size = input.size();
    const std::uint64_t saved = size > compressedLength ? size - compressedLength : 0;
    const auto percent = static_cast<std::uint64_t>(std::max(0, options.storeBelowSavingPercent));
    const bool worthDecoding = size > 0 && saved * 100 >= size * percent;
    if (worthDecoding) return EncodedBlob{std::move(*compressed), false, compressedLength};
    auto stored = storeBrotli(input, options.windowBits);
    if (!stored) return fail(stored.error());
    return EncodedBlob{std::move(*stored), true, compressedLength};
}

Result<BuiltBundle> buildBundle(const std::vector<SourceFile>& files, CompressionOptions options) {
    BuiltBundle built;
    std::vector<std::string_view> keys;
    for (const auto& file : files) keys.push_back(file.key);
    auto index = buildPerfectHash(keys);
    if (!index) return fail(index.error());
    built.index = std::move(*index);

    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t keyBytes = 0;
    for (const auto& file : files) {
        built.entries.push_back({static_cast<std::uint32_t>(keyBytes),
                                 static_cast<std::uint32_t>(file.key.size()), 0, 0, 0});
        keyBytes += file.key.size();
        if (keyBytes > kLimit) return fail("keys exceed 4 GiB");
        built.data.insert(built.data.end(), file.key.begin(), file.key.end());
    }

    // Byte-identical files share the blob of the first of them.
    std::map<std::string_view, std::size_t> blobOfContent;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Bytes& content = files[i].content;
        if (content.size() > kLimit) return fail(files[i].key + ": file exceeds 4 GiB");
        built.entries[i].fileLength = static_cast<std::uint32_t>(content.size());
        built.decompressedBytes += content.size();
        std::string_view contentView(reinterpret_cast<const char*>(content.data()), content.size());
        if (auto same = blobOfContent.find(contentView); same != blobOfContent.end()) {
            built.entries[i].blobOffset = built.entries[same->second].blobOffset;
            built.entries[i].blobLength = built.entries[same->second].blobLength;
            continue;
        }
        auto blob = encodeBlob(content, options);
        if (!blob) return fail(files[i].key + ": " + blob.error().message);
        const Bytes& bytes = blob->bytes;
        if (built.data.size() + bytes.size() > kLimit) return fail("bundle exceeds 4 GiB");
        built.entries[i].blobOffset = static_cast<std::uint32_t>(built.data.size());
        built.entries[i].blobLength = static_cast<std::uint32_t>(bytes.size());
        built.data.insert(built.data.end(), bytes.begin(), bytes.end());
        built.compressedBytes += bytes.size();
        ++built.blobCount;
        if (blob->stored) {
            ++built.storedBlobCount;
            built.storedBytes += bytes.size();
            built.storedBytesIfCompressed += blob->compressedLength;
        }
        blobOfContent.emplace(contentView, i);
    }
    return built;
}

AssetBundle BuiltBundle::view() const {
    return AssetBundle(data, entries, index.seed, index.pilots, index.slots);
}

std::string summaryLine(const BuiltBundle& bundle) {
    std::ostringstream line;
    line << bundle.entries.size() << " entries, " << bundle.blobCount << " blobs, "
         << bundle.compressedBytes << " compressed bytes, " << bundle.decompressedBytes
         << " decompressed bytes";
    if (bundle.storedBlobCount > 0) {
        line << "; " << bundle.storedBlobCount << " blobs stored uncompressed, "
             << bundle.storedBytes << " bytes, " << bundle.storedBytesIfCompressed
             << " compressed";
    }
    return line.str();
}

std::string generateIndexSource(const BuiltBundle& bundle, std::string_view function,
                                std::string_view dataSymbol) {
    std::string_view ns;
    std::string_view name = function;
    if (auto cut = function.rfind("::"); cut != std::string_view::npos) {
        ns = function.substr(0, cut);
        name = function.substr(cut + 2);
    }

    std::ostringstream src;
    src << "// Generated by solitaire-bundle: the index of one asset bundle. Do not edit.\n"
        << "#include <cstdint>\n#include <span>\n\n#include \"asset_bundle.h\"\n\n"
        << "extern \"C\" const std::uint8_t " << dataSymbol << "[];\n\n"
        << "namespace {\n\n";

    auto list = [&src](const char* type, const char* var, const auto& values, auto print) {
        if (values.empty()) {
            src << "constexpr std::span<const " << type << "> " << var << "{};\n\n";
            return;
        }
        src << "constexpr " << type << " " << var << "[] = {\n";
        for (const auto& v : values) {
            src << "    ";
            print(v);
            src << ",\n";
        }
        src << "};\n\n";
    };
    list("solitaire::BundleEntry", "kEntries", bundle.entries, [&src](const BundleEntry& e) {
        src << "{" << e.keyOffset << "u, " << e.keyLength << "u, " << e.blobOffset << "u, "
            << e.blobLength << "u, " << e.fileLength << "u}";
    });
    list("std::uint32_t", "kPilots", bundle.index.pilots, [&src](std::uint32_t v) { src << v << "u"; });
    list("std::uint32_t", "kSlots", bundle.index.slots, [&src](std::uint32_t v) { src << v << "u"; });

    src << "constinit const solitaire::AssetBundle kBundle(\n"
        << "    std::span<const std::uint8_t>(" << dataSymbol << ", " << bundle.data.size() << "u),\n"
        << "    kEntries, " << bundle.index.seed << "ull, kPilots, kSlots);\n\n"
        << "}  // namespace\n\n";
    if (!ns.empty()) src << "namespace " << ns << " {\n\n";
    src << "const solitaire::AssetBundle& " << name << "() { return kBundle; }\n";
    if (!ns.empty()) src << "\n}  // namespace " << ns << "\n";
    return src.str();
}

std::string generateAssemblySource(std::string_view dataSymbol, const fs::path& dataFile) {
    std::string symbol(dataSymbol);
    std::ostringstream s;
    // One source for every target: it is preprocessed by the target's
    // compiler, and PE/COFF (Windows) knows neither .type, .size nor the
    // GNU-stack note, and spells a read-only data section "dr".
    s << "/* Generated by solitaire-bundle: the packed keys and blobs of one asset bundle. */\n"
      << "#if defined(_WIN32)\n"
      << "    .section .rdata$" << symbol << ",\"dr\"\n"
      << "    .globl " << symbol << "\n"
      << "#else\n"
      << "    .section .rodata." << symbol << ",\"a\"\n"
      << "    .globl " << symbol << "\n"
      << "    .type " << symbol << ", @object\n"
      << "#endif\n"
      << "    .balign 16\n"
      << symbol << ":\n"
      << "    .incbin \"" << escapeForAssembler(fs::absolute(dataFile).string()) << "\"\n"
      << "#if !defined(_WIN32)\n"
      << "    .size " << symbol << ", . - " << symbol << "\n"
      << "    .section .note.GNU-stack,\"\",@progbits\n"
      << "#endif\n";
    return s.str();
}

}  // namespace solitaire::bundle
