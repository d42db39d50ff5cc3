// The front end's files compiled into the program: a read-only table of
// Brotli-compressed blobs behind a static perfect-hash index.
//
// An AssetBundle is only a view: the bytes and tables it points to are static
// data generated at build time (see host/tools/), or, in tests, buffers that
// outlive it. It never changes and may be shared freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace solitaire {

using Bytes = std::vector<std::uint8_t>;

// One key and its blob, as offsets into the bundle's packed data, and the
// length of the file the blob decompresses to. Entries of byte-identical
// files share a blob range.
struct BundleEntry {
    std::uint32_t keyOffset;
    std::uint32_t keyLength;
    std::uint32_t blobOffset;
    std::uint32_t blobLength;
    std::uint32_t fileLength;
};

class AssetBundle {
public:
    // `pilots` has one value per bucket (at least one bucket); `slots` maps each
    // slot (at least one) to an entry index or kEmptyBundleSlot.
    constexpr AssetBundle(std::span<const std::uint8_t> data, std::span<const BundleEntry> entries,
                          std::uint64_t seed, std::span<const std::uint32_t> pilots,
                          std::span<const std::uint32_t> slots) noexcept
        : data_(data), entries_(entries), seed_(seed), pilots_(pilots), slots_(slots) {}

    // The decompressed bytes of `key` (exact, case-sensitive), or nothing when
    // no entry has that key or its blob does not decompress to exactly the
    // entry's file length. Decompresses afresh on every call.
    std::optional<Bytes> get(std::string_view key) const;

    // The index entry of `key`, or nullptr. No decompression.
    const BundleEntry* find(std::string_view key) const noexcept;

    std::size_t size() const noexcept { return entries_.size(); }
    std::string_view keyAt(std::size_t index) const noexcept;
    std::span<const std::uint8_t> blobAt(std::size_t index) const noexcept;

private:
    std::span<const std::uint8_t> data_;
    std::span<const BundleEntry> entries_;
    std::uint64_t seed_;
    std::span<const std::uint32_t> pilots_;
    std::span<const std::uint32_t> slots_;
};

// Decompresses one standard Brotli stream that holds `length` bytes, in one
// call straight into the returned buffer. Nothing when the stream is corrupt,
// truncated, followed by stray bytes, or holds any other number of bytes.
std::optional<Bytes> decompressBlob(std::span<const std::uint8_t> blob, std::size_t length);

}  // namespace solitaire
