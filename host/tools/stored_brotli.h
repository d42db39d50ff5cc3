// A Brotli stream that stores its data as it is: uncompressed meta-blocks
// behind the stream header, closed by an empty last meta-block. Any Brotli
// decoder reads it back with the same call as a compressed stream, at the
// speed of a copy instead of the speed of entropy decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "asset_bundle.h"
#include "result.h"

namespace solitaire::bundle {

// The most bytes one meta-block can hold (its length field has six nibbles).
inline constexpr std::size_t kMaxMetaBlockLength = std::size_t{1} << 24;

// `input` as a standard stream with a window of `windowBits` (10 to 24) in
// meta-blocks of at most `blockLength` bytes (1 to kMaxMetaBlockLength; the
// default makes the fewest blocks). Fails only on arguments out of range.
Result<Bytes> storeBrotli(std::span<const std::uint8_t> input, int windowBits,
                          std::size_t blockLength = kMaxMetaBlockLength);

}  // namespace solitaire::bundle
