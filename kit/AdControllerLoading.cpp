#include "kit/AdController.h"

namespace kit {

void AdController::LoadAd(AdType) {}
void AdController::RequestAndLoadStaticlAd() {}
void AdController::RequestAndLoadInterstitialAd() {}
void AdController::RequestAndLoadRewardedAd() {}
void AdController::RequestAndLoadRewardedInterstitialAd() {}
void AdController::Callback_InterstitialAdLoaded(const void*, const void*) {}

}  // namespace kit
