// The program's own bundle, generated at build time from the front end's
// export (target solitaire_app_bundle).
#pragma once

#include "asset_bundle.h"

namespace solitaire {

const AssetBundle& appBundle();

}  // namespace solitaire
