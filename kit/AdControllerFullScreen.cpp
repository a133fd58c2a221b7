#include "kit/AdController.h"

namespace kit {

void AdController::ShowAd(AdType) {}
void AdController::ChangeState() {}
void AdController::ShowStaticAd(bool) {}
void AdController::ShowInterstitialAd(bool) {}
void AdController::EnableCounterBeforeAd() {}
void AdController::ShowAdAfterTheCounter() {}
void AdController::ShowStaticAdAfterCounter() {}
void AdController::ShowInterstitialAfterCounter() {}
bool AdController::CanShowCrossPromotions() { return false; }
void AdController::ShowCrossPromo(bool) {}
void AdController::ShowAdsLoadingUI() {}
void AdController::OnAdLoadingComplete() {}
void AdController::DestroyStaticAd() {}
void AdController::DestroyInterstitialAd() {}

}  // namespace kit
