#include "app_context.h"

#include <utility>

#include "app_scheme.h"

namespace solitaire {
namespace {

constexpr std::uint32_t kWindowIconSide = 32;

}  // namespace

Result<AppContext> buildAppContext(AppConfig config, const AssetBundle& bundle,
                                   std::span<const std::uint8_t> iconRgba, std::string_view pageOrigin) {
    constexpr std::size_t iconBytes = std::size_t{kWindowIconSide} * kWindowIconSide * 4;
    if (iconRgba.size() != iconBytes) {
        return fail("window icon has " + std::to_string(iconRgba.size()) + " bytes, expected " +
                    std::to_string(iconBytes) + " (32 x 32 RGBA)");
    }
    auto capabilities =
        CapabilityTable::resolve(config.capabilities, std::string(pageOrigin));
    if (!capabilities) return fail(std::move(capabilities).error());

    AppContext context;
    context.package = PackageInfo{config.identity.productName, config.identity.version};
    context.config = std::move(config);
    context.bundle = &bundle;
    context.windowIcon = RgbaImage{kWindowIconSide, kWindowIconSide, iconRgba};
    context.capabilities = std::move(*capabilities);
    context.pageOrigin = std::string(pageOrigin);
    return context;
}

}  // namespace solitaire
