#include "kit/AdController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace kit {

void AdController::ShowAd(AdType) {}
void AdController::ShowBannerAd() {}
void AdController::HideBannerAd(BannerAdTypes) {}
void AdController::showNativeBannerAd() {}
void AdController::CheckMyInternet() {}
void AdController::ShowAppOpenAdAtFirstTimeIfAvailable() {}

void AdController::Awake() {
    if (AdController* live = instance.Get(); live && live != this)
        engine::Destroy(&GetGameObject());
    else
        instance = engine::Ref<AdController>(this);
    if (Active_KeepAcrossScenes) engine::DontDestroyOnLoad(GetGameObject());
}

}  // namespace kit
