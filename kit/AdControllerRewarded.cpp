#include "kit/AdController.h"

// The rewarded flow comes later; until then its entries do nothing.

namespace kit {

void AdController::ShowRewardedAd() {}
void AdController::ShowRewardedInterstitialAd() {}
void AdController::ShowRewardedInterstitialAdFunc() {}
void AdController::ShowRewardedAdWithOrWithoutConfirmatation(bool) {}
void AdController::CheckWhichAdToShow() {}
bool AdController::IsRewardedAdAvailable() const { return false; }
void AdController::ShowRewardedAdAfterCounter() {}
engine::Routine AdController::DecideForReward() { co_return; }
void AdController::showNoRewardedAdDialog() {}
void AdController::NoRewardedAdAvailable() {}
void AdController::RewardedAdNotAvailable() {}
void AdController::ShowRewarded() {}
void AdController::ShowRewardedInterstitial() {}
void AdController::RegisterEventHandlersRewardedAd(const std::shared_ptr<engine::ads::RewardedAd>&) {}
void AdController::RegisterEventHandlersRewardedInterstitial(
    const std::shared_ptr<engine::ads::RewardedInterstitialAd>&) {}

}  // namespace kit
