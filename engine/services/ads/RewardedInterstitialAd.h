/*
 * Binds the rewarded interstitial format to the shared full-screen ad base and hands the caller's
 * reward callback to Present; a derived class supplies the reward item.
 */
#pragma once
#include "engine/services/ads/FullScreenAd.h"

namespace engine::ads {

class RewardedInterstitialAd : public FullScreenAd {
public:
    // As RewardedAd::Show.
    void Show(std::function<void(const Reward&)> onUserEarnedReward) { Present(std::move(onUserEarnedReward)); }
    virtual Reward GetRewardItem() const = 0;

protected:
    explicit RewardedInterstitialAd(std::string adUnitId)
        : FullScreenAd(AdFormat::RewardedInterstitial, std::move(adUnitId)) {}
};

}  // namespace engine::ads
