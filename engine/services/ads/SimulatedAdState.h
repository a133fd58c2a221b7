#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "engine/services/ads/AdFormat.h"
#include "engine/services/ads/AdResponseInfo.h"
#include "engine/services/ads/PaidValue.h"
#include "engine/services/ads/Reward.h"

namespace engine::ads {

// What the simulation knows of one loaded full-screen ad. Fixed at load, except phase.
struct SimulatedAdState {
    enum class Phase { Ready, Shown, Destroyed };

    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double expiresAt = 0;  // the SDK clock's seconds
    std::shared_ptr<const AdResponseInfo> response;
    PaidValue paid;
    Reward reward;
    std::atomic<Phase> phase{Phase::Ready};
};

}  // namespace engine::ads
