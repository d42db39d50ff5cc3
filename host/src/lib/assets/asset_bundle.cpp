#include "asset_bundle.h"

#include <brotli/decode.h>

#include <cstring>
#include <memory>

#include "bundle_hash.h"

namespace solitaire {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<Bytes> decompressBlob(std::span<const std::uint8_t> blob, std::size_t length) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    // The index knows every file's length, so the decoder writes once into a
    // buffer of that size: no growth, no copy through a window of our own.
    Bytes out(length);
    std::size_t inLength = blob.size();
    const std::uint8_t* in = blob.data();
    std::size_t outLength = out.size();
    std::uint8_t* next = out.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &inLength, &in, &outLength, &next, nullptr);
    // Anything else is a stream that is not what the builder wrote: damaged,
    // cut short (more input wanted), longer than the file (more output
    // wanted), shorter (room left) or followed by stray bytes.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || outLength != 0 || inLength != 0) return std::nullopt;
    return out;
}

const BundleEntry* AssetBundle::find(std::string_view key) const noexcept {
    if (entries_.empty() || pilots_.empty() || slots_.empty()) return nullptr;
    const std::uint64_t hash = hashBundleKey(key, seed_);
    const std::uint32_t bucket = bundleBucket(hash, static_cast<std::uint32_t>(pilots_.size()));
    const std::uint32_t slot =
        bundleSlot(hash, pilots_[bucket], static_cast<std::uint32_t>(slots_.size()));
    const std::uint32_t index = slots_[slot];
    if (index >= entries_.size()) return nullptr;
    const BundleEntry& entry = entries_[index];
    if (entry.keyLength != key.size()) return nullptr;
    if (key.empty() || std::memcmp(data_.data() + entry.keyOffset, key.data(), key.size()) == 0)
        return &entry;
    return nullptr;
}

std::optional<Bytes> AssetBundle::get(std::string_view key) const {
    const BundleEntry* entry = find(key);
    if (!entry) return std::nullopt;
    return decompressBlob(data_.subspan(entry->blobOffset, entry->blobLength), entry->fileLength);
}

std::string_view AssetBundle::keyAt(std::size_t index) const noexcept {
    const BundleEntry& entry = entries_[index];
    return {reinterpret_cast<const char*>(data_.data()) + entry.keyOffset, entry.keyLength};
}

std::span<const std::uint8_t> AssetBundle::blobAt(std::size_t index) const noexcept {
    const BundleEntry& entry = entries_[index];
    return data_.subspan(entry.blobOffset, entry.blobLength);
}

}  // namespace solitaire
