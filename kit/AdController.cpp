/*
 * Starts the ads and keeps them in step with the app. Start asks for an internet check, whose
 * answer leads either to a remote config fetch or straight to InitializeAds; that method passes
 * its consent and run-once gates, sets up the SDK and ends in LoadAds, directly when offline or
 * through HandleInitCompleteAction. LoadAds then runs two timed coroutines, one preloading ads and
 * one reporting the device tier. Focus changes and low memory come in from outside this chain, and
 * the report methods pass results to the analytics manager if one is live.
 */
#include "kit/AdController.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Resources.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/ads/AdsSdk.h"
#include "engine/services/consent/ConsentSdk.h"
#include "engine/ui/Text.h"
#include "kit/AdConstants.h"
#include "kit/BannerBgManager.h"
#include "kit/CrossPromoManager.h"
#include "kit/InappReviewManager.h"
#include "kit/DeviceSettingsManager.h"
#include "kit/KitServices.h"
#include "kit/Network.h"

namespace kit {
using engine::Log;
using CorvelindInternetAvailability::Network;

// The static casts on ShowBannerAd and HideBannerAd pick one signature by hand, since a bare
// pointer to an overloaded method would be ambiguous.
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
        .Op("ShowRewardedAd", &AdController::ShowRewardedAd)
        .Op("ShowRewardedInterstitialAd", &AdController::ShowRewardedInterstitialAd)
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
    // Recorded first, so that the thread of Awake is known before any SDK callback can arrive.
    mainThread = std::this_thread::get_id();
    // The first controller to wake claims the instance. A later one finds another live controller
    // there and asks for its own object to be destroyed, leaving the instance as it was.
    if (AdController* live = instance.Get(); live && live != this)
        engine::Destroy(&GetGameObject());
    else
        instance = engine::Ref<AdController>(this);
    // The banner backdrop, the cross-promotion and the rating managers sit beside the controller.
    if (showBannerBackground) {
        auto* backdrop = GetGameObject().GetComponent<BannerBgManager>();
        // Added only when the object has none, so a backdrop placed by hand is kept and not
        // doubled.
        if (!backdrop) backdrop = GetGameObject().AddComponent<BannerBgManager>();
        bannerBGScript = engine::Ref<BannerBgManager>(backdrop);
    }
    crossPromoManager = engine::Ref<CrossPromoManager>(GetGameObject().GetComponent<CrossPromoManager>());
    iapInstance = engine::Ref<InappReviewManager>(GetGameObject().GetComponent<InappReviewManager>());
    // Without a template there is no tiering component, and the tiering helpers further down then
    // do nothing.
    if (engine::GameObject* tiering =
            engine::Resources::Instantiate(DeviceSettingsManager::TemplateName, &GetTransform()))
        remoteDeviceSettings = tiering->GetComponent<DeviceSettingsManager>();
    if (Active_KeepAcrossScenes) engine::DontDestroyOnLoad(GetGameObject());
}

// Subscribes the four reward and loading handlers. OnDisable removes the same four pairs, so a
// handler added here needs its counterpart there, or it would still be called on a disabled
// controller.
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

// Nothing is loaded yet; the start of the ads waits for the answer to this check.
void AdController::Start() {
    Network::IsAvailable(
        Handoff<ConnectionResult>([](AdController& c, ConnectionResult answer) { c.OnInternetProcessComplete(answer); }));
}

// The answer itself is only logged. The rate menu flag here, and the internet test in
// InitializeAds, go by the shared isInternetAvaialble.
void AdController::OnInternetProcessComplete(ConnectionResult connectionResult) {
    Log::Info(connectionResult == ConnectionResult::Working ? "------Internet Available------"
                                                            : "------No Internet Available------");
    AdConstants::shouldShowRateMenu = AdConstants::isInternetAvaialble;
    KitServices::EnsureMainThreadDispatcher();
    // With remote config on, InitializeAds is not called from here; the fetch takes the turn
    // instead.
    if (useRemoteConfig) FetchRemoteConfig();
    else InitializeAds();
}

void AdController::InitializeAds() {
    // The consent SDK may call this on its own thread; the chain runs on the main thread.
    if (!OnMainThread()) {
        // The queued call holds a Ref and not a bare pointer, because the controller may be
        // destroyed before the main thread reaches it; the call is then dropped.
        engine::Ref<AdController> self(this);
        engine::MainThreadQueue::Post([self] {
            if (AdController* c = self.Get()) c->InitializeAds();
        });
        return;
    }
    // Tested before isInitialized is set, so a call turned away for missing consent leaves the way
    // open for a later one once consent is settled.
    if (KitServices::Consent().GetConsentStatus() == engine::consent::ConsentState::Required) return;
    if (isInitialized) return;
    // Set before the work begins, so a second call, for example one queued from the consent SDK's
    // thread, returns at the test above and does not start the SDK twice.
    isInitialized = true;

    // Tiering gets its settings before LoadAds can run, since the preload reads the limits that
    // tiering sets.
    HandDeviceSettingsToTiering();
    // Arms OnLowMemory, which ignores every call until this point.
    lowMemoryRegistered = true;
    // Stands ahead of the internet test, so it happens with or without a connection.
    LoadNextSceneMethod();

    // Offline, the SDK is left alone and _isInitialized is not set. Both flow flags are raised at
    // once instead of after the preload's first wait, and LoadAds still starts the preload and the
    // tier report.
    if (!AdConstants::GetInternetStatus()) {
        Log::Info("------ ADS INITIALIZING FAILED -------");
        isFirstAdsFlowdone = true;
        canShowAds = true;
        LoadAds();
        return;
    }

    std::vector<std::string> deviceIds{"SIMULATOR", android_TestingDeviceId};
    auto& sdk = KitServices::Ads();
    auto& adapters = sdk.Adapters();
    adapters.SetGdprStatus(true, "v1.0.0");
    adapters.AddGdprDataUseConsent(engine::ads::MediationAdapters::DataUseConsent::Behavioral);
    adapters.SetHasUserConsent(true);
    adapters.SetConsent(true);
    adapters.UpdateGdprConsent({{"gdpr_consent_available", "true"}, {"gdpr", "1"}});
    adapters.SetConsentMetadata("consent", true);
    adapters.SetConsentStatus(true);
    adapters.SetGdprConsent(1);

    engine::ads::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment =
        engine::ads::RequestConfiguration::TagForChildDirectedTreatment::Unspecified;
    configuration.testDeviceIds = std::move(deviceIds);
    // The configuration, with its test devices, is handed over before Initialize, so it is in
    // place when the SDK starts. The id list was moved into it and must not be read afterwards.
    sdk.SetRequestConfiguration(configuration);
    sdk.Initialize(Handoff<engine::ads::InitializationStatus>([](AdController& c, const engine::ads::InitializationStatus& status) {
        c.HandleInitCompleteAction(status);
    }));
}

// Logs the state of each mediation adapter. One that is not ready does not hold the others up:
// loading starts either way.
void AdController::HandleInitCompleteAction(const engine::ads::InitializationStatus& initstatus) {
    for (const auto& [className, status] : initstatus.GetAdapterStatusMap()) {
        if (status.initializationState == engine::ads::AdapterState::NotReady)
            Log::Info("------ Adapter: " + className + " not ready. ------");
        else
            Log::Info("------ Adapter: " + className + " is initialized. ------");
    }
    Log::Info("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------");
    Log::Info("------ Mobile Ads SDK (simulated, with mediation) is ready -------");
    // Set ahead of LoadAds, so whatever that starts already sees the SDK as ready.
    _isInitialized = true;
    LoadAds();
}

// The two coroutines run side by side, so the tier report still goes out on a device where the
// preload stops at once.
void AdController::LoadAds() {
    StartCoroutine(WaitAndLogAnalytics(10));
    StartCoroutine(LoadingAds());
}

engine::Routine AdController::LoadingAds() {
    // Tested once, before the first wait: limits set later do not stop a preload that is already
    // running. Leaving here also skips the two flags below, so on this path they keep the values
    // they had.
    if (AdConstants::isLowEndDevice || AdConstants::limitAds) co_return;
    // The waits spread the load requests out in real time, so a paused game does not delay them.
    // Counted from the start, the interstitial is requested at about 2 seconds and the static ad
    // at about 4.
    co_await engine::WaitForSecondsRealtime{2};
    canShowAds = true;
    isFirstAdsFlowdone = true;
    LoadAd(AdType::INTERSTITIAL);
    co_await engine::WaitForSecondsRealtime{2};
    LoadAd(AdType::STATIC);
    co_await engine::WaitForSecondsRealtime{2};
}

// The tier is read after the delay, not when the coroutine starts. With the 10 seconds LoadAds
// passes, a low-memory call at second 5 can still change what is reported.
engine::Routine AdController::WaitAndLogAnalytics(float delay) {
    co_await engine::WaitForSecondsRealtime{delay};
    ReportDeviceTier();
}

void AdController::OnApplicationFocus(bool focus) {
    if (!focus) {
        Log::Info("=============== GAME PAUSED ===================");
        return;
    }
    Log::Info("=============== GAME UNPAUSED ===================");
    // The reward check comes before the app-open ad, so a pending reward is looked at before
    // another ad is requested.
    ResumeRewardCheck();
    // The switch is read on each return to the app, so a newly fetched value counts from the next
    // focus on.
    if (KitServices::RemoteConfig().GetBool("AppOpen_Ad_Active")) ShowAd(AdType::OPEN_AD);
}

// Works once per arming: the flag is cleared first, so repeated warnings from the system do not
// run the collection and unload again.
void AdController::OnLowMemory() {
    if (!lowMemoryRegistered) return;
    lowMemoryRegistered = false;
    deviceSettingMode = DeviceSetting::TrimMemory;
    Log::Info("---------Device is on Low Memory Settings---------");
    ApplyLowMemoryTiering();
    // The full collection runs before the unload, so that assets held only by collected objects
    // can be released too.
    AdConstants::EnableGC();
    engine::Resources::UnloadUnusedAssets();  // what nothing else holds is released
}

void AdController::OnValidate() {
    showAndroidIds = true;
    showIOSIds = false;
}

// LoadingAds reads this switch only at its start, so a change counts from the next preload.
void AdController::LimitDevice() { AdConstants::limitAds = true; }
void AdController::unLimitDevice() { AdConstants::limitAds = false; }

// Fetches the remote config again; with remote config switched off this does nothing.
void AdController::LowDeviceCheck() {
    if (useRemoteConfig) FetchRemoteConfig();
}

// A check for the log only: unlike the one in Start, its answer starts no ads.
void AdController::CheckMyInternet() {
    Network::IsAvailable(
        Handoff<ConnectionResult>([](AdController& c, ConnectionResult answer) { c.OnInternetResponse(answer); }));
}

void AdController::OnInternetResponse(ConnectionResult available) {
    Log::Info(available == ConnectionResult::Working ? "Internet Available" : "Internet Not Available");
}

void AdController::PromptRateMenu(bool) {
    // Once the user has rated, the stored 0 ends the method here, and the native banner stays up.
    if (!AdConstants::shouldDisplayRateMenu()) return;
    // The banner is removed before the dialog is raised, so the two are not on screen together.
    DestroyBannerAd(BannerAdTypes::NATIVE);
    reviewDialogMethod.Raise();
}

void AdController::HandDeviceSettingsToTiering() {
    // A document device tiering rejects is logged there and changes nothing: the switches keep
    // their defaults and the start goes on.
    if (DeviceSettingsManager* tiering = remoteDeviceSettings.Get()) tiering->GetJson(jsonDefaultValue);
}

// Called from OnLowMemory after deviceSettingMode is set; without a tiering component the mode
// still changes but no settings are applied.
void AdController::ApplyLowMemoryTiering() {
    if (DeviceSettingsManager* tiering = remoteDeviceSettings.Get()) tiering->ApplyLowMemorySettings();
}

void AdController::ReportDeviceTier() {
    CorvelindAnalysisManager* analytics = CorvelindAnalysisManager::Instance.Get();
    if (!analytics) return;
    analytics->DeviceSettings(DeviceSettingName(deviceSettingMode));
    // Model and graphics memory are reported as a pair; if either is empty, only the tier name
    // goes out.
    if (!deviceModel.empty() && !deviceGraphicsMemory.empty()) analytics->checkGraphicMemory(deviceModel, deviceGraphicsMemory);
}

// Without an analytics manager the report is dropped silently, whereas ReportPaid logs a warning
// for the lost event.
void AdController::ReportAdShown(const std::string& word) {
    if (CorvelindAnalysisManager* analytics = CorvelindAnalysisManager::Instance.Get()) analytics->AdAnalysis(word);
}

// The paid reports need a live analytics manager; without one the report is dropped rather than
// followed into an empty handle.
void AdController::ReportPaid(const std::string& word, std::shared_ptr<const engine::ads::AdResponseInfo> info,
                              const engine::ads::PaidValue& value) {
    CorvelindAnalysisManager* analytics = CorvelindAnalysisManager::Instance.Get();
    if (!analytics) {
        Log::Warning("Paid event of " + word + " dropped: no analytics manager.");
        return;
    }
    // A missing response info is replaced by an empty one, so the paid value is still reported.
    analytics->PaidAdAnalytics(word, info ? *info : engine::ads::AdResponseInfo{}, value);
}

// These strings are what analytics receives, so renaming one splits its figures. The switch has no
// default, which lets a compiler warn about an enumerator without a case; the last return covers a
// value outside the enum.
const char* AdController::DeviceSettingName(DeviceSetting setting) {
    switch (setting) {
        case DeviceSetting::NONE: return "NONE";
        case DeviceSetting::Device_8_1: return "Device_8_1";
        case DeviceSetting::Device_8_1_LoWMemory: return "Device_8_1_LoWMemory";
        case DeviceSetting::LowMemory: return "LowMemory";
        case DeviceSetting::LowGraphicMemory: return "LowGraphicMemory";
        case DeviceSetting::LowBattery: return "LowBattery";
        case DeviceSetting::TrimMemory: return "TrimMemory";
    }
    return "NONE";
}

engine::Routine AdController::showingIOSRate(bool) { co_await engine::NextFrame{}; }

// Applies to the whole runtime, not just to ads. The waits in LoadingAds and WaitAndLogAnalytics
// use real time, so a scale of 0 does not hold them up.
void AdController::TimeScaleValue(float val) { engine::Runtime::Current().timeScale = val; }

}  // namespace kit
