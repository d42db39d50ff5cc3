#include "stored_brotli.h"

#include <algorithm>
#include <string>

namespace solitaire::bundle {
namespace {

// Brotli packs header fields from the least significant bit of each byte on.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}

    void put(std::uint32_t value, int bits) {
        pending_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += bits;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ >>= 8;
            count_ -= 8;
        }
    }

    // Zero bits up to the next byte boundary; decoders reject any other fill.
    void padToByte() {
        if (count_ > 0) put(0, 8 - count_);
    }

private:
    Bytes& out_;
    std::uint64_t pending_ = 0;
    int count_ = 0;
};

void putWindowBits(BitWriter& bits, int windowBits) {
    if (windowBits == 16) {
        bits.put(0, 1);
    } else if (windowBits == 17) {
        bits.put(1, 1);
        bits.put(0, 3);
        bits.put(0, 3);
    } else if (windowBits >= 18) {
        bits.put(1, 1);
        bits.put(static_cast<std::uint32_t>(windowBits - 17), 3);
    } else {
        bits.put(1, 1);
        bits.put(0, 3);
        bits.put(static_cast<std::uint32_t>(windowBits - 8), 3);
    }
}

// MLEN - 1 takes four, five or six nibbles; a decoder refuses a length
// written with more nibbles than it needs.
int nibblesFor(std::size_t lengthMinusOne) {
    if (lengthMinusOne < (std::size_t{1} << 16)) return 4;
    if (lengthMinusOne < (std::size_t{1} << 20)) return 5;
    return 6;
}

}  // namespace

Result<Bytes> storeBrotli(std::span<const std::uint8_t> input, int windowBits, std::size_t blockLength) {
    if (windowBits < 10 || windowBits > 24) return fail("window bits out of range: " + std::to_string(windowBits));
    if (blockLength == 0 || blockLength > kMaxMetaBlockLength)
        return fail("meta-block length out of range: " + std::to_string(blockLength));

    const std::size_t blocks = (input.size() + blockLength - 1) / blockLength;
    Bytes out;
    // Header and close take two bytes at most, each block header four.
    out.reserve(input.size() + 4 * blocks + 2);
    BitWriter bits(out);
    putWindowBits(bits, windowBits);
    for (std::size_t start = 0; start < input.size(); start += blockLength) {
        const std::size_t length = std::min(blockLength, input.size() - start);
        const int nibbles = nibblesFor(length - 1);
        bits.put(0, 1);                                           // ISLAST: no
        bits.put(static_cast<std::uint32_t>(nibbles - 4), 2);     // MNIBBLES
        bits.put(static_cast<std::uint32_t>(length - 1), 4 * nibbles);  // MLEN - 1
        bits.put(1, 1);                                           // ISUNCOMPRESSED
        bits.padToByte();
        out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(start),
                   input.begin() + static_cast<std::ptrdiff_t>(start + length));
    }
    // Only a meta-block that is not the last may be uncompressed, so the
    // stream ends with an empty last one.
    bits.put(1, 1);  // ISLAST
    bits.put(1, 1);  // ISLASTEMPTY
    bits.padToByte();
    return out;
}

}  // namespace solitaire::bundle
