// The perfect-hash index shared by the bundle builder and the lookup.
//
// A key is hashed once to 64 bits. The high half picks a bucket; the low half,
// mixed with that bucket's pilot (chosen at build time), picks a slot. The
// builder searches pilots until every key lands in a slot of its own, so a
// lookup is one hash, a few integer operations and one key comparison.
#pragma once

#include <cstdint>
#include <string_view>

namespace solitaire {

// 2^64 over the golden ratio, odd: its multiples spread evenly over 64 bits.
inline constexpr std::uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ull;

// SplitMix64's finaliser: every input bit reaches every output bit. It also
// draws the builder's seeds, as SplitMix64 itself.
constexpr std::uint64_t mixBits(std::uint64_t z) noexcept {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// FNV-1a with a seed, followed by a strong finaliser: FNV alone leaves the
// high bits of short keys (like "/a.js") poorly mixed, and those pick buckets.
constexpr std::uint64_t hashBundleKey(std::string_view key, std::uint64_t seed) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ull ^ seed;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return mixBits(h);
}

constexpr std::uint32_t bundleBucket(std::uint64_t hash, std::uint32_t bucketCount) noexcept {
    return static_cast<std::uint32_t>((hash >> 32) % bucketCount);
}

constexpr std::uint32_t bundleSlot(std::uint64_t hash, std::uint32_t pilot,
                                   std::uint32_t slotCount) noexcept {
    std::uint64_t p = (pilot + 1ull) * kGoldenGamma;
    p ^= p >> 29;
    return static_cast<std::uint32_t>(((hash & 0xffffffffull) ^ p) % slotCount);
}

// Marks a slot that holds no entry.
inline constexpr std::uint32_t kEmptyBundleSlot = 0xffffffffu;

}  // namespace solitaire
