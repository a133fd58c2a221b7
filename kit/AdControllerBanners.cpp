#include "kit/AdController.h"

// The banner formats come later; until then the banner entries do nothing.

namespace kit {

void AdController::ShowBannerAd() {}
void AdController::showNativeBannerAd() {}
void AdController::ShowAdaptiveBannerAd() {}
void AdController::ShowBannerAd(BannerAdTypes) {}
void AdController::HideBannerAd(BannerAdTypes) {}
void AdController::DestroyBannerAd(BannerAdTypes) {}
void AdController::RequestBannerAd() {}
void AdController::RequestAdaptiveBannerAd() {}
void AdController::RequestNativeBannerAd(int, BannerAnchor) {}
void AdController::HideSdkBannerAd() {}
void AdController::HideSdkAdaptiveBannerAd() {}
void AdController::HideSdkNativeAd() {}
void AdController::DestroySdkBannerAd() {}
void AdController::DestroySdkAdaptiveAd() {}
void AdController::DestroySdkNativeAd() {}

}  // namespace kit
