#pragma once
#include <string>

#include "engine/services/ads/AdPosition.h"
#include "engine/services/ads/AdSize.h"

namespace engine::ads {

// A banner as the screen shows it now: a loaded view neither hidden nor destroyed.
struct BannerOnScreen {
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    float widthPixels = 0;  // screen pixels, as GetWidthInPixels
    float heightPixels = 0;
    std::string adapter;  // the mediation adapter that served it; empty without response information
};

}  // namespace engine::ads
