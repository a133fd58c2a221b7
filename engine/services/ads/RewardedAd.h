#pragma once
#include "engine/services/ads/FullScreenAd.h"

namespace engine::ads {

class RewardedAd : public FullScreenAd {
public:
    // onUserEarnedReward runs on the delivery thread when the user has earned the reward; it may
    // come after onAdFullScreenContentClosed.
    void Show(std::function<void(const Reward&)> onUserEarnedReward) { Present(std::move(onUserEarnedReward)); }
    virtual Reward GetRewardItem() const = 0;

protected:
    explicit RewardedAd(std::string adUnitId) : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId)) {}
};

}  // namespace engine::ads
