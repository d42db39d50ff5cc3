// The program's own configuration built into a context, with an empty bundle
// and a blank icon: what the lifecycle and bridge tests start from.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

#include "app_context.h"
#include "bundle_hash.h"

namespace solitaire::testing {

inline const AssetBundle& emptyBundle() {
    static const std::uint32_t pilots[1] = {0};
    static const std::uint32_t slots[1] = {kEmptyBundleSlot};
    static const AssetBundle bundle({}, {}, 0, pilots, slots);
    return bundle;
}

inline std::span<const std::uint8_t> blankIcon() {
    static const std::array<std::uint8_t, 32 * 32 * 4> pixels{};
    return pixels;
}

inline AppContext makeTestContext() {
    auto context = buildAppContext(makeAppConfig(), emptyBundle(), blankIcon());
    if (!context) throw std::runtime_error(context.error().message);
    return std::move(*context);
}

}  // namespace solitaire::testing
