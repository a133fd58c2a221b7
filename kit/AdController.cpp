#include "kit/AdController.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"

namespace kit {
using engine::Log;

void AdController::Reflect(engine::TypeBuilder<AdController>& t) {
    t.Field("sendAdPaidEvents", &AdController::sendAdPaidEvents)
        .Field("showAdsOnBecomeActive", &AdController::showAdsOnBecomeActive)
        .Field("Active_KeepAcrossScenes", &AdController::Active_KeepAcrossScenes)
        .Field("delayForGaveReward", &AdController::delayForGaveReward)
        .Field("delayForNoReward", &AdController::delayForNoReward)
        .Field("ANDROID_AppID", &AdController::ANDROID_AppID)
        .Field("ANDROID_Banner", &AdController::ANDROID_Banner)
        .Field("ANDROID_NativeBanner", &AdController::ANDROID_NativeBanner)
        .Field("ANDROID_Static", &AdController::ANDROID_Static)
        .Field("ANDROID_Interstitial", &AdController::ANDROID_Interstitial)
        .Field("ANDROID_Rewarded", &AdController::ANDROID_Rewarded)
        .Field("ANDROID_Rewarded_Interstitial", &AdController::ANDROID_Rewarded_Interstitial)
        .Field("ANDROID_OPEN_ADS", &AdController::ANDROID_OPEN_ADS)
        .Field("IOS_AppID", &AdController::IOS_AppID)
        .Field("IOS_Banner", &AdController::IOS_Banner)
        .Field("IOS_NativeBanner", &AdController::IOS_NativeBanner)
        .Field("IOS_Static", &AdController::IOS_Static)
        .Field("IOS_Interstitial", &AdController::IOS_Interstitial)
        .Field("IOS_Rewarded", &AdController::IOS_Rewarded)
        .Field("IOS_Rewarded_Interstitial", &AdController::IOS_Rewarded_Interstitial)
        .Field("IOS_OPEN_ADS", &AdController::IOS_OPEN_ADS)
        .Field("showTestingSettings", &AdController::showTestingSettings)
        .Field("android_TestingDeviceId", &AdController::android_TestingDeviceId)
        .Field("ios_TestingDeviceId", &AdController::ios_TestingDeviceId)
        .Field("showLogs", &AdController::showLogs)
        .Field("showBannerSettings", &AdController::showBannerSettings)
        .Field("banner_Position", &AdController::banner_Position)
        .Field("HasSmartbanner", &AdController::HasSmartbanner)
        .Field("adaptiveBannerPosition", &AdController::adaptiveBannerPosition)
        .Field("nativebannerPosition", &AdController::nativebannerPosition)
        .Field("showRewardedAdsSettings", &AdController::showRewardedAdsSettings)
        .Field("rewardMethod", &AdController::rewardMethod)
        .Field("showCrossPromotions", &AdController::showCrossPromotions)
        .Field("showBannerBackground", &AdController::showBannerBackground)
        .Field("useRemoteConfig", &AdController::useRemoteConfig)
        .Field("remoteConfigJsonVariablsName", &AdController::remoteConfigJsonVariablsName)
        .Field("jsonDefaultValue", &AdController::jsonDefaultValue)
        .Field("deviceSettingMode", &AdController::deviceSettingMode)
        .Field("AdsCounterPanel", &AdController::AdsCounterPanel)
        .Field("RewardConfirmationPanel", &AdController::RewardConfirmationPanel)
        .Field("RewardAdsCounter", &AdController::RewardAdsCounter)
        .Field("RewardConfirmationText", &AdController::RewardConfirmationText)
        .Field("analyticsHandler", &AdController::analyticsHandler)
        .Field("internetNotAvailable", &AdController::internetNotAvailable)
        .Field("rewardedAdNotAvailable", &AdController::rewardedAdNotAvailable)
        .Op("ShowAd", &AdController::ShowAd)
        .Op("ChangeState", &AdController::ChangeState)
        .Op("ShowAdAfterTheCounter", &AdController::ShowAdAfterTheCounter)
        .Op("DestroyAdsLoadingUI", &AdController::DestroyAdsLoadingUI)
        .Op("ShowAdsLoadingUI", &AdController::ShowAdsLoadingUI)
        .Op("CheckWhichAdToShow", &AdController::CheckWhichAdToShow)
        .Op("ShowRewardedAdWithOrWithoutConfirmatation", &AdController::ShowRewardedAdWithOrWithoutConfirmatation)
        .Op("LoadAd", &AdController::LoadAd)
        .Op("ShowBannerAd", static_cast<void (AdController::*)()>(&AdController::ShowBannerAd))
        .Op("HideBannerAd", static_cast<void (AdController::*)(BannerAdTypes)>(&AdController::HideBannerAd))
        .Op("DestroyBannerAd", &AdController::DestroyBannerAd)
        .Op("showNativeBannerAd", &AdController::showNativeBannerAd)
        .Op("ShowAdaptiveBannerAd", &AdController::ShowAdaptiveBannerAd)
        .Op("CheckMyInternet", &AdController::CheckMyInternet)
        .Op("ShowAppOpenAdAtFirstTimeIfAvailable", &AdController::ShowAppOpenAdAtFirstTimeIfAvailable)
        .Op("LimitDevice", &AdController::LimitDevice)
        .Op("unLimitDevice", &AdController::unLimitDevice);
}

void AdController::Awake() {
    mainThread = std::this_thread::get_id();
    if (AdController* live = instance.Get(); live && live != this)
        engine::Destroy(&GetGameObject());
    else
        instance = engine::Ref<AdController>(this);
    if (Active_KeepAcrossScenes) engine::DontDestroyOnLoad(GetGameObject());
}

void AdController::OnEnable() {
    adsLoadingUIMethod.Add({this, &AdController::OnAdLoadingComplete});
    gaveRewardMethod.Add({this, &AdController::RewardUser});
    cancelRewardedAdMethod.Add({this, &AdController::DontRewardUser});
    noRewardedVideoMethod.Add({this, &AdController::RewardedAdNotAvailable});
}

void AdController::OnDisable() {
    adsLoadingUIMethod.Remove({this, &AdController::OnAdLoadingComplete});
    gaveRewardMethod.Remove({this, &AdController::RewardUser});
    cancelRewardedAdMethod.Remove({this, &AdController::DontRewardUser});
    noRewardedVideoMethod.Remove({this, &AdController::RewardedAdNotAvailable});
}

void AdController::Start() {}

void AdController::OnInternetProcessComplete(ConnectionResult) {}

void AdController::InitializeAds() {}

void AdController::HandleInitCompleteAction(const engine::ads::InitializationStatus&) {}

void AdController::LoadAds() {}

engine::Routine AdController::LoadingAds() { co_return; }

engine::Routine AdController::WaitAndLogAnalytics(float delay) { co_await engine::WaitForSecondsRealtime{delay}; }

void AdController::OnApplicationFocus(bool focus) {
    Log::Info(focus ? "=============== GAME UNPAUSED ===================" : "=============== GAME PAUSED ===================");
}

void AdController::OnLowMemory() {}

void AdController::OnValidate() {
    showAndroidIds = true;
    showIOSIds = false;
}

void AdController::LimitDevice() {}
void AdController::unLimitDevice() {}
void AdController::LowDeviceCheck() {
    if (useRemoteConfig) FetchRemoteConfig();
}
void AdController::CheckMyInternet() {}
void AdController::OnInternetResponse(ConnectionResult) {}
void AdController::PromptRateMenu(bool) {}

engine::Routine AdController::showingIOSRate(bool) { co_await engine::NextFrame{}; }

void AdController::TimeScaleValue(float val) { engine::Runtime::Current().timeScale = val; }

engine::ads::AdsSdk* AdController::AdsSdkService() { return nullptr; }
engine::consent::ConsentSdk* AdController::ConsentSdkService() { return nullptr; }

}  // namespace kit
