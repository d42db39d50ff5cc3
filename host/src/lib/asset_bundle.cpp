#include "asset_bundle.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "bundle_hash.h"

namespace solitaire {
namespace {

constexpr std::size_t kChunk = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<Bytes> decompressBlob(std::span<const std::uint8_t> blob) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    Bytes out;
    out.reserve(blob.size());
    std::array<std::uint8_t, kChunk> window;
    std::size_t consumed = 0;

    for (;;) {
        // Feed at most one chunk of input per call, as the decoder asks for it.
        std::size_t inLength = std::min(kChunk, blob.size() - consumed);
        const std::uint8_t* in = blob.data() + consumed;
        const std::uint8_t* inStart = in;
        BrotliDecoderResult result;
        do {
            std::size_t outLength = window.size();
            std::uint8_t* next = window.data();
            result = BrotliDecoderDecompressStream(decoder.get(), &inLength, &in, &outLength, &next,
                                                   nullptr);
            out.insert(out.end(), window.data(), next);
        } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        consumed += static_cast<std::size_t>(in - inStart);

        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes after the end of the stream mean the blob is not what the
            // builder wrote.
            if (consumed != blob.size() || inLength != 0) return std::nullopt;
            return out;
        }
        if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
        // NEEDS_MORE_INPUT: a truncated stream once the blob is used up.
        if (consumed == blob.size()) return std::nullopt;
    }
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
    return decompressBlob(data_.subspan(entry->blobOffset, entry->blobLength));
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
