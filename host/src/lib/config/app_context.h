// Everything the program is started with, built once on the context thread
// and never changed afterwards. It is moved into the window shell, never
// copied or shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app_config.h"
#include "app_scheme.h"
#include "asset_bundle.h"
#include "capabilities.h"
#include "result.h"

namespace solitaire {

// An image of width * height pixels, 4 bytes each (R, G, B, A), row by row
// from the top; the bytes are static data compiled into the program.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

struct PackageInfo {
    std::string name;
    std::string version;
};

struct AppContext {
    AppConfig config;
    const AssetBundle* bundle = nullptr;
    RgbaImage windowIcon;
    PackageInfo package;
    CapabilityTable capabilities;
    // Where the shell's web view shows the application's pages (app_scheme.h):
    // the origin the capabilities grant, and the one the scheme's answers name.
    std::string pageOrigin;

    AppContext() = default;
    AppContext(AppContext&&) = default;
    AppContext& operator=(AppContext&&) = default;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
};

// Builds the context from `config`, the asset bundle, the window icon's
// pixels and the origin of the pages in the platform's web view. Fails when
// the icon is not 32 x 32 RGBA or the capabilities do not resolve.
Result<AppContext> buildAppContext(AppConfig config, const AssetBundle& bundle,
                                   std::span<const std::uint8_t> iconRgba,
                                   std::string_view pageOrigin = kAppSchemeOrigin);

}  // namespace solitaire
