#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/remote/RemoteValue.h"
#include "engine/remote/Task.h"
#include "engine/services/ads/AdError.h"
#include "engine/services/ads/AdPosition.h"
#include "engine/services/ads/AdRequest.h"
#include "engine/services/ads/AdResponseInfo.h"
#include "engine/services/ads/AdSize.h"
#include "engine/services/ads/AppOpenAd.h"
#include "engine/services/ads/BannerView.h"
#include "engine/services/ads/InitializationStatus.h"
#include "engine/services/ads/InterstitialAd.h"
#include "engine/services/ads/PaidValue.h"
#include "engine/services/ads/RewardedAd.h"
#include "engine/services/ads/RewardedInterstitialAd.h"
#include "engine/ui/Text.h"
#include "kit/AdControllerEvent.h"
#include "kit/CorvelindAnalysisManager.h"


namespace kit {

class DeviceSettingsManager;
class CrossPromoManager;
class InappReviewManager;
class BannerBgManager;
namespace CorvelindInternetAvailability {
enum class ConnectionResult;
}
using CorvelindInternetAvailability::ConnectionResult;

// The one ad controller of the program, on the ad controller object of the kit's first scene,
// which survives scene loads. Every ad goes through it; it owns the ads SDK's ad objects and
// announces outcomes through its static events. The game reaches it only through `instance`
// after a liveness test.
//
// Threads: everything here runs on the main thread. The ads SDK (and the consent SDK) may call
// back on their own threads; those callbacks do nothing but hand their event to the main thread
// (`Handoff`), where it is handled in the order the events came. So the flags, slots, the
// deferred-load list and the events below are only ever touched on the main thread.
//
// The implementation is split by what it does: AdController.cpp (creation and the start-up
// chain), AdControllerEvents.cpp, AdControllerLoading.cpp (full-screen loading),
// AdControllerFullScreen.cpp (full-screen dispatch), AdControllerBanners.cpp,
// AdControllerRemoteConfig.cpp, AdControllerAppOpen.cpp, AdControllerRewarded.cpp.
class AdController : public engine::Component {
public:
    enum class AdType { STATIC = 0, INTERSTITIAL = 1, REWARDED = 2, REWARDED_INTERSTITIAL = 3, OPEN_AD = 4 };
    enum class BannerAdTypes { BANNER = 0, ADAPTIVE = 1, NATIVE = 2 };  // NATIVE: the big banner
    // When the reward decision runs; nothing acts on OnGaveReward.
    enum class RewardsMethod { PerFrame = 0, OnResume = 1, OnGaveReward = 2 };
    enum class DeviceSetting {
        NONE = 0,
        Device_8_1 = 1,
        Device_8_1_LoWMemory = 2,
        LowMemory = 3,
        LowGraphicMemory = 4,
        LowBattery = 5,
        TrimMemory = 6,
    };
    using BannerAnchor = engine::ads::AdPosition;  // the SDK's banner position
    using RemoteValues = std::map<std::string, engine::RemoteValue>;

    // The delegate types of the 32 events. All take no argument except RemoteConfigLoaded.
    using reviewDialog = AdControllerDelegate<>;
    using LoadNextScene = AdControllerDelegate<>;
    using rewardedInterstitialAdLoad = AdControllerDelegate<>;
    using rewardedInterstitialAdLoadFailed = AdControllerDelegate<>;
    using rewardedInterstitialAdShowing = AdControllerDelegate<>;
    using rewardedInterstitialAdShowingFailed = AdControllerDelegate<>;
    using rewardedVideoWatched = AdControllerDelegate<>;
    using rewardedAdLoad = AdControllerDelegate<>;
    using rewardedAdLoadFailed = AdControllerDelegate<>;
    using rewardedAdShowing = AdControllerDelegate<>;
    using rewardedAdShowingFailed = AdControllerDelegate<>;
    using NoRewardedAd = AdControllerDelegate<>;
    using cancelRewardedAd = AdControllerDelegate<>;
    using crossPromotion = AdControllerDelegate<>;
    using bannerLoadingFailed = AdControllerDelegate<>;
    using bannerLoadingSuccessful = AdControllerDelegate<>;
    using adaptiveBannerLoadingFailed = AdControllerDelegate<>;
    using adaptiveBannerLoadingSuccessful = AdControllerDelegate<>;
    using nativeBannerLoadingFailed = AdControllerDelegate<>;
    using nativeBannerShow = AdControllerDelegate<>;
    using staticAdLoad = AdControllerDelegate<>;
    using staticAdLoadFailed = AdControllerDelegate<>;
    using staticAdShowing = AdControllerDelegate<>;
    using staticAdShowingFailed = AdControllerDelegate<>;
    using staticAdClosed = AdControllerDelegate<>;
    using videoAdLoad = AdControllerDelegate<>;
    using videoAdLoadFailed = AdControllerDelegate<>;
    using videoAdShowing = AdControllerDelegate<>;
    using videoAdShowingFailed = AdControllerDelegate<>;
    using videoAdClosed = AdControllerDelegate<>;
    using AdsLoadingUI = AdControllerDelegate<>;
    using RemoteConfigLoaded = AdControllerDelegate<const RemoteValues&>;

    // The 32 events, in declaration order; video is the interstitial, static the static
    // full-screen ad, native the big banner. Static: listeners stay across scene loads and
    // controllers until they unsubscribe.
    static inline AdControllerEvent<> reviewDialogMethod;
    static inline AdControllerEvent<> loadNextScene;
    static inline AdControllerEvent<> rewardedInterstitialAdLoadMethod;
    static inline AdControllerEvent<> rewardedInterstitialAdLoadFailedMethod;
    static inline AdControllerEvent<> rewardedInterstitialAdShowingMethod;
    static inline AdControllerEvent<> rewardedInterstitialAdShowingFailedMethod;
    static inline AdControllerEvent<> gaveRewardMethod;
    static inline AdControllerEvent<> rewardedAdLoadMethod;
    static inline AdControllerEvent<> rewardedAdLoadFailedMethod;
    static inline AdControllerEvent<> rewardedAdShowingMethod;
    static inline AdControllerEvent<> rewardedAdShowingFailedMethod;
    static inline AdControllerEvent<> noRewardedVideoMethod;
    static inline AdControllerEvent<> cancelRewardedAdMethod;
    static inline AdControllerEvent<> crossPromotiongMethod;  // never raised
    static inline AdControllerEvent<> bannerLoadingFailedMethod;
    static inline AdControllerEvent<> bannerLoadingSuccessfulMethod;
    static inline AdControllerEvent<> adaptiveBannerLoadingFailedMethod;
    static inline AdControllerEvent<> adaptiveBannerLoadingSuccessfulMethod;
    static inline AdControllerEvent<> nativeBannerLoadingFailedMethod;
    static inline AdControllerEvent<> nativeBannerShowMethod;
    static inline AdControllerEvent<> staticAdLoadMethod;
    static inline AdControllerEvent<> staticAdLoadFailedMethod;
    static inline AdControllerEvent<> staticAdShowingMethod;
    static inline AdControllerEvent<> staticAdShowingFailedMethod;
    static inline AdControllerEvent<> staticAdClosedMethod;
    static inline AdControllerEvent<> videoAdLoadMethod;
    static inline AdControllerEvent<> videoAdLoadFailedMethod;
    static inline AdControllerEvent<> videoAdShowingMethod;
    static inline AdControllerEvent<> videoAdShowingFailedMethod;
    static inline AdControllerEvent<> videoAdClosedMethod;
    static inline AdControllerEvent<> adsLoadingUIMethod;
    static inline AdControllerEvent<const RemoteValues&> onRemoteConfigSuccess;

    // Class-level state for the process.
    static inline engine::Ref<AdController> instance;  // the registered controller; never cleared
    static inline std::vector<std::string> TestDeviceIds{"SIMULATOR", "3F1C7E2A9B4D6E80C5A7F21D09B3E6C4"};
    static inline std::optional<bool> _isInitialized;  // the SDK reported initialisation complete
    static inline std::string androidID, iosId;        // never set
    static inline bool isInitialized = false;           // InitializeAds passed its consent gate once
    static inline std::string adtypeToShow = "Interstial";  // what the pre-ad counter will show

    // Instance state, in declared order. "editor": set in the scene file, written by nothing.
    AdType cur_AdType = AdType::STATIC;  // last non-rewarded full-screen format asked for
    bool loadAllRewardedAds = false;
    engine::Ref<InappReviewManager> iapInstance;
    engine::Ref<CrossPromoManager> crossPromoManager;
    bool canShowAds = false;  // full-screen ads may be shown; only ever turns true
    bool isStaticAdBeingRequested = false, isInterstitialAdBeingRequested = false, isRewardedAdBeingRequested = false,
         isRewardedInterstitialAdBeingRequested = false, isOpenAdBeingRequested = false,
         isBannerAdBeingRequested = false, isAdaptiveBannerBeingRequested = false,
         isNativeBannerAdBeingRequested = false;
    bool isOpenAdIsShowing = false;
    bool checkInternetDuringGame = false;
    bool isStaticAdLoaded = false, isInterstitialLoaded = false, isRewardedAdLoaded = false,
         isRewardedInterstitialLoaded = false;  // a load result of that format has arrived
    std::vector<AdType> methodstobeloaded;  // the deferred-load list; each format at most once
    bool isFirstAdsFlowdone = false;        // false: first-load phase; true: normal phase
    std::int32_t staticAdCount = 1;         // pause-moment alternation of ChangeState
    bool sendAdPaidEvents = false;          // editor
    bool showAdsOnBecomeActive = true;      // editor
    bool Active_KeepAcrossScenes = true;    // editor
    float delayForGaveReward = 0.25f, delayForNoReward = 0.25f;  // editor; real seconds
    std::shared_ptr<engine::ads::BannerView> bannerView, adaptiveBannerView, nativeBannerView;
    std::shared_ptr<engine::ads::InterstitialAd> interstitialAd, staticAd;
    std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
    std::shared_ptr<engine::ads::RewardedInterstitialAd> rewardedInterstitialAd;
    std::shared_ptr<engine::ads::AppOpenAd> openAd;
    float deltaTime = 0;
    bool showAndroidIds = false;
    std::string ANDROID_AppID;  // editor
    // Ad unit identifiers (editor): normal and adaptive banner, big banner, static, interstitial,
    // rewarded, rewarded interstitial, app open. An empty one means that format is never asked for.
    std::string ANDROID_Banner, ANDROID_NativeBanner, ANDROID_Static, ANDROID_Interstitial, ANDROID_Rewarded,
        ANDROID_Rewarded_Interstitial, ANDROID_OPEN_ADS;
    bool showIOSIds = false;
    std::string IOS_AppID, IOS_Banner, IOS_NativeBanner, IOS_Static, IOS_Interstitial, IOS_Rewarded,
        IOS_Rewarded_Interstitial, IOS_OPEN_ADS;  // editor; not read
    bool showTestingSettings = false;              // editor
    std::string android_TestingDeviceId;           // editor; handed to the SDK as a test device
    std::string ios_TestingDeviceId;               // editor; not read
    bool showLogs = true;                          // editor; the per-request diagnostic lines
    bool showBannerSettings = false;               // editor
    BannerAnchor banner_Position = BannerAnchor::Top;  // editor
    std::optional<engine::ads::AdSize> Banner_adSize;
    bool HasSmartbanner = false;                            // editor
    BannerAnchor adaptiveBannerPosition = BannerAnchor::Top;  // editor
    std::optional<engine::ads::AdSize> adaptiveBanner_Adsize;
    BannerAnchor nativebannerPosition = BannerAnchor::Top;  // editor
    bool showRewardedAdsSettings = false;                   // editor
    RewardsMethod rewardMethod = RewardsMethod::PerFrame;   // editor
    bool showCrossPromotions = false;                       // editor
    bool showBannerBackground = false;                      // editor
    bool useRemoteConfig = false;                           // editor; fetch remote values before the ads start
    std::string remoteConfigJsonVariablsName;               // editor; selects the device-settings key
    std::string jsonDefaultValue;                           // editor; the device-settings JSON
    engine::Ref<DeviceSettingsManager> remoteDeviceSettings;
    std::string mediationAdapterClassName = "engine.ads.mediation.Network1Adapter";
    engine::Ref<BannerBgManager> bannerBGScript;
    DeviceSetting deviceSettingMode = DeviceSetting::NONE;  // editor; the tier reported after the start
    std::string deviceModel, deviceGraphicsMemory;
    int dependencyStatus = 7;  // unavailable, other reason
    RemoteValues fetchValue;
    static constexpr std::chrono::hours TIMEOUT{4};  // lifetime of a loaded app-open ad
    std::chrono::system_clock::time_point _expireTime{};
    std::string RewardedAdTypeToShow;
    bool isGaveReward = false;
    bool showNoAdAvailable = false;
    engine::Ref<engine::GameObject> AdsCounterPanel;          // editor; the pre-ad counter
    engine::Ref<engine::GameObject> RewardConfirmationPanel;  // editor
    engine::Ref<engine::GameObject> RewardAdsCounter;         // editor
    engine::Ref<engine::Text> RewardConfirmationText;         // editor; not used
    engine::Ref<CorvelindAnalysisManager> analyticsHandler;   // editor; the game's button events
    std::string internetNotAvailable, rewardedAdNotAvailable;  // editor; templates of the two notices

    // Call moments.
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focus) override;
    void OnValidate();

    // Start-up chain. Runs once per process past the consent gate; see AdController.cpp.
    void InitializeAds();
    void OnLowMemory() override;
    void LimitDevice();
    void unLimitDevice();
    void LowDeviceCheck();
    virtual void CheckMyInternet();
    void OnInternetResponse(ConnectionResult available);
    void PromptRateMenu(bool ratePopUp);
    bool CanShowLogs() const { return showLogs; }
    void TimeScaleValue(float val);
    static std::string GetAndroidAppId() { return androidID; }
    static std::string GetIOSAppId() { return iosId; }
    void SetAdIds() {}
    void RateUSINAPP() {}

    // Events: one raise operation per event (AdControllerEvents.cpp).
    void LoadNextSceneMethod();
    void RewardedInterstitialAdLoaded();
    void RewardedInterstitialAdLoadFailed();
    void RewardedInterstitialAdShowing();
    void RewardedInterstitialAdShowingFailed();
    void GaveReward();
    void RewardedAdLoaded();
    void RewardedAdLoadFailed();
    void RewardedAdShowing();
    void RewardedAdShowingFailed();
    void NoReward();
    void CancelRewardedAd();
    void BannerLoadingFailed();
    void BannerAdLoadingSuccessful();
    void AdaptiveBannerLoadingFailed();
    void AdaptiveBannerAdLoadingSuccessful();
    void NativeBannerLoadingFailed();
    void NativeBannerShow();
    void StaticAdLoaded();
    void StaticAdLoadFailed();
    void StaticAdShowing();
    void StaticAdShowingFailed();
    void StaticAdClosed();
    void VideoAdLoaded();
    void VideoAdLoadFailed();
    void VideoAdShowing();
    void VideoAdShowingFailed();
    void VideoAdClosed();
    void DestroyAdsLoadingUI();  // raises adsLoadingUIMethod; destroys nothing itself

    // State properties: each reads or writes the field of the same name, lower-case first.
    bool IsBannerAdBeingRequested() const { return isBannerAdBeingRequested; }
    void IsBannerAdBeingRequested(bool v) { isBannerAdBeingRequested = v; }
    bool IsAdaptiveBannerBeingRequested() const { return isAdaptiveBannerBeingRequested; }
    void IsAdaptiveBannerBeingRequested(bool v) { isAdaptiveBannerBeingRequested = v; }
    bool IsNativeBannerAdBeingRequested() const { return isNativeBannerAdBeingRequested; }
    void IsNativeBannerAdBeingRequested(bool v) { isNativeBannerAdBeingRequested = v; }
    bool IsStaticAdBeingRequested() const { return isStaticAdBeingRequested; }
    void IsStaticAdBeingRequested(bool v) { isStaticAdBeingRequested = v; }
    bool IsInterstitialAdBeingRequested() const { return isInterstitialAdBeingRequested; }
    void IsInterstitialAdBeingRequested(bool v) { isInterstitialAdBeingRequested = v; }
    bool IsRewardedAdBeingRequested() const { return isRewardedAdBeingRequested; }
    void IsRewardedAdBeingRequested(bool v) { isRewardedAdBeingRequested = v; }
    bool IsRewardedInterstitialAdBeingRequested() const { return isRewardedInterstitialAdBeingRequested; }
    void IsRewardedInterstitialAdBeingRequested(bool v) { isRewardedInterstitialAdBeingRequested = v; }
    bool IsOpenAdBeingRequested() const { return isOpenAdBeingRequested; }
    void IsOpenAdBeingRequested(bool v) { isOpenAdBeingRequested = v; }
    bool CheckInternetDuringGame() const { return checkInternetDuringGame; }
    void CheckInternetDuringGame(bool v) { checkInternetDuringGame = v; }
    bool IsStaticAdLoaded() const { return isStaticAdLoaded; }
    void IsStaticAdLoaded(bool v) { isStaticAdLoaded = v; }
    bool IsInterstitialLoaded() const { return isInterstitialLoaded; }
    void IsInterstitialLoaded(bool v) { isInterstitialLoaded = v; }
    bool IsRewardedAdLoaded() const { return isRewardedAdLoaded; }
    void IsRewardedAdLoaded(bool v) { isRewardedAdLoaded = v; }
    bool IsRewardedInterstitialLoaded() const { return isRewardedInterstitialLoaded; }
    void IsRewardedInterstitialLoaded(bool v) { isRewardedInterstitialLoaded = v; }
    std::shared_ptr<engine::ads::BannerView> BannerView() const { return bannerView; }
    void BannerView(std::shared_ptr<engine::ads::BannerView> v) { bannerView = std::move(v); }

    // Full-screen dispatch (AdControllerFullScreen.cpp).
    virtual void ShowAd(AdType type);
    void ChangeState();
    void ShowStaticAd(bool isShowLoading);
    void ShowInterstitialAd(bool isShowLoading);
    void EnableCounterBeforeAd();
    void ShowAdAfterTheCounter();
    void ShowStaticAdAfterCounter();
    void ShowInterstitialAfterCounter();
    bool CanShowCrossPromotions();
    void ShowCrossPromo(bool isRewarded);
    void ShowAdsLoadingUI();
    void OnAdLoadingComplete();
    bool IsStaticAdAvailable() const { return staticAd != nullptr; }
    bool IsStaticAdIsAvailable() const { return staticAd != nullptr; }
    bool IsInterstitialAdAvailable() const { return interstitialAd != nullptr; }
    bool IsInterstitialAdIsAvailable() const { return interstitialAd != nullptr; }
    void DestroyStaticAd();
    void DestroyInterstitialAd();

    // Full-screen loading (AdControllerLoading.cpp).
    void LoadAd(AdType type);
    void RequestAndLoadStaticlAd();
    void RequestAndLoadInterstitialAd();
    void RequestAndLoadRewardedAd();
    void RequestAndLoadRewardedInterstitialAd();
    // Called by nothing: the interstitial's loaded steps without an ad to store.
    void Callback_InterstitialAdLoaded(const void* sender, const void* args);

    // Banners (AdControllerBanners.cpp).
    virtual void ShowBannerAd();
    virtual void showNativeBannerAd();
    void ShowAdaptiveBannerAd();
    void ShowBannerAd(BannerAdTypes type);
    virtual void HideBannerAd(BannerAdTypes type);
    void DestroyBannerAd(BannerAdTypes type);
    void HideBannerAd() { HideBannerAd(BannerAdTypes::BANNER); }
    void HideAdaptiveBannerAd() { HideBannerAd(BannerAdTypes::ADAPTIVE); }
    void hideNativeBannerAd() { HideBannerAd(BannerAdTypes::NATIVE); }
    bool IsBannerAdAvailable() const { return bannerView != nullptr; }
    bool IsAdaptiveBannerAdAvailable() const { return adaptiveBannerView != nullptr; }
    bool IsNativeBannerAdAvailable() const { return nativeBannerView != nullptr; }
    bool IsSdkBannerAvailable() const { return bannerView != nullptr; }
    bool IsSdkAdaptiveBannerAvailable() const { return adaptiveBannerView != nullptr; }
    bool IsSdkNativeBannerAvailable() const { return nativeBannerView != nullptr; }
    void RequestBannerAd();
    void RequestAdaptiveBannerAd();
    void RequestNativeBannerAd(int width, BannerAnchor adaptivBanner_Pos);
    void HideSdkBannerAd();
    void HideSdkAdaptiveBannerAd();
    void HideSdkNativeAd();
    void DestroySdkBannerAd();
    void DestroySdkAdaptiveAd();
    void DestroySdkNativeAd();

    // Remote configuration (AdControllerRemoteConfig.cpp).
    std::string getJsonRemoteConfigValue() const { return jsonDefaultValue; }

    // App-open ads (AdControllerAppOpen.cpp).
    void RequestAndLoadOpenAd();
    void RequestAppOpenAtStartOfGame();
    void ShowAdIfAvailable();
    virtual void ShowAppOpenAdAtFirstTimeIfAvailable();

    // Rewarded flow (AdControllerRewarded.cpp).
    void ShowRewardedAd();
    void ShowRewardedInterstitialAd();
    void ShowRewardedInterstitialAdFunc();
    void ShowRewardedAdWithOrWithoutConfirmatation(bool state);
    void CheckWhichAdToShow();
    bool IsRewardedAdAvailable() const;
    bool IsRewardedAdIsAvailable() const { return IsRewardedAdAvailable(); }
    bool IsRewardedInterstitialAdAvailable() const { return rewardedInterstitialAd != nullptr; }
    bool IsRewardedInterstitialAdIsAvailable() const { return rewardedInterstitialAd != nullptr; }
    void ShowRewardedAdAfterCounter();
    // The reward decision of the rewarded ad that closed last: a real-time wait of
    // delayForGaveReward, then gaveRewardMethod or cancelRewardedAdMethod. Nothing when no
    // closed ad awaits its decision.
    engine::Routine DecideForReward();
    void showNoRewardedAdDialog();
    void NoRewardedAdAvailable();
    void RewardedAdNotAvailable();
    void RewardUser() {}
    void DontRewardUser() {}
    void updateUI(float) {}
    // A notice dialog from the template `dialogue` at the top of the scene, removed after 10 game
    // seconds.
    engine::Routine ShowDialogue(std::string dialogue);
    // The per-frame reward check (rewardMethod PerFrame).
    void Update() override;

    static void Reflect(engine::TypeBuilder<AdController>& t);

protected:
    // What each full-screen load request carries.
    struct LoadResultHandler {
        bool tryingToLoadStatus = true;  // cleared when the result carries an error or no ad
    };

    // Start-up chain.
    void OnInternetProcessComplete(ConnectionResult connectionResult);
    void HandleInitCompleteAction(const engine::ads::InitializationStatus& initstatus);
    void LoadAds();
    engine::Routine LoadingAds();
    engine::Routine WaitAndLogAnalytics(float delay);
    engine::Routine showingIOSRate(bool ratePopUp);
    engine::ads::AdRequest CreateAdRequest() const { return {}; }

    // Full-screen loading: the four results and the chain step they share.
    void HandleStaticLoad(LoadResultHandler& handler, std::shared_ptr<engine::ads::InterstitialAd> ad,
                          std::optional<engine::ads::AdError> error);
    void HandleInterstitialLoad(LoadResultHandler& handler, std::shared_ptr<engine::ads::InterstitialAd> ad,
                                std::optional<engine::ads::AdError> error);
    void HandleRewardedLoad(LoadResultHandler& handler, std::shared_ptr<engine::ads::RewardedAd> ad,
                            std::optional<engine::ads::AdError> error);
    void HandleRewardedInterstitialLoad(LoadResultHandler& handler,
                                        std::shared_ptr<engine::ads::RewardedInterstitialAd> ad,
                                        std::optional<engine::ads::AdError> error);
    void ChainStep(AdType result, bool firstLoadPhase);
    bool DeferWhileOtherPairLoads(AdType type, bool otherPairInFlight);
    bool CheckLoadResult(LoadResultHandler& handler, const engine::ads::FullScreenAd* ad,
                         const std::optional<engine::ads::AdError>& error, const char* word);
    void RegisterEventHandlersStaticAd(const std::shared_ptr<engine::ads::InterstitialAd>& ad);
    void RegisterEventHandlersInterstitialAd(const std::shared_ptr<engine::ads::InterstitialAd>& ad);
    void RegisterEventHandlersRewardedAd(const std::shared_ptr<engine::ads::RewardedAd>& ad);
    void RegisterEventHandlersRewardedInterstitial(const std::shared_ptr<engine::ads::RewardedInterstitialAd>& ad);
    void RegisterEventHandlersOpenApp(const std::shared_ptr<engine::ads::AppOpenAd>& ad);

    // Full-screen dispatch: the static and interstitial ad events, on the main thread.
    void ShowStatic();
    void ShowInterstitial();
    void RequestStatic() { RequestAndLoadStaticlAd(); }
    void RequestInterstitial() { RequestAndLoadInterstitialAd(); }
    void OnStaticAdPaid(const std::shared_ptr<engine::ads::InterstitialAd>& ad, const engine::ads::PaidValue& value);
    void OnStaticAdOpened();
    void OnStaticAdClosed();
    void OnStaticAdFailedToShow();
    void OnInterstitialAdPaid(const std::shared_ptr<engine::ads::InterstitialAd>& ad,
                              const engine::ads::PaidValue& value);
    void OnInterstitialAdOpened();
    void OnInterstitialAdClosed();
    void OnInterstitialAdFailedToShow();

    // Remote configuration fetch (AdControllerRemoteConfig.cpp).
    void FetchRemoteConfig();
    void RemoteConfigSuccess(const RemoteValues& values);  // raises onRemoteConfigSuccess with fetchValue
    engine::Task<> FetchDataAsync();
    void FetchComplete(const engine::Task<>& fetchTask);
    void FetchKeysFromRemoteConfig();

    // Banners (AdControllerBanners.cpp): the rules written once for the three kinds.
    void RequestBanner(BannerAdTypes type);
    void ListenToAdEventsNormalBanner();
    void ListenToAdEventsAdaptiveBannerAd();
    void ListenToAdEventsNativeBannerAd();
    void ListenToBannerEvents(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view);
    bool IsCurrentBanner(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view) const;
    void OnBannerLoaded(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view);
    void OnBannerLoadFailed(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view);
    void OnBannerOpened(BannerAdTypes type, const std::shared_ptr<engine::ads::BannerView>& view);
    void OnBannerPaid(BannerAdTypes type, const engine::ads::PaidValue& paid,
                      const std::shared_ptr<const engine::ads::AdResponseInfo>& info);
    void HideSdkBanner(BannerAdTypes type);
    void DestroySdkBanner(BannerAdTypes type);
    // The banner backdrop's slot of a kind: sized from its view, a placeholder, removed.
    void BackdropFromView(BannerAdTypes type);
    void BackdropDefault(BannerAdTypes type);
    void BackdropRemove(BannerAdTypes type);
    void ShowBanner();
    void Hidebanner();
    void DestroyBanner();
    void ShowAdaptivebanner();
    void HideAdaptivebanner();
    void DestroyAdatvebanner();
    void ShowNativebanner();
    void HideNativebanner();
    void DestroyNativebanner();

    // Rewarded flow.
    void ShowRewarded();
    void ShowRewardedInterstitial();
    void RequestRewarded() { RequestAndLoadRewardedAd(); }
    void RequestRewardedInterstitial() { RequestAndLoadRewardedInterstitialAd(); }
    // One shown rewarded or rewarded-interstitial ad, from its show to its reward decision. Each
    // ad is decided once: a second close, or a reward callback after the decision, changes
    // nothing, so a late reward never counts for the next ad.
    struct RewardedShow {
        AdType format = AdType::REWARDED;
        std::weak_ptr<engine::ads::FullScreenAd> ad;  // which ad; compared, never shown from here
        bool earned = false;   // its reward callback came
        bool decided = false;  // rewarded, cancelled, or ended in the no-rewarded-ad path
    };
    void ShowRewardedFormat(AdType format);
    // Asks for the ad with `request` and starts the reward counter (the notice instead when offline).
    void StartRewardCounter(void (AdController::*request)());
    void OnRewardEarned(const std::shared_ptr<RewardedShow>& show, const engine::ads::Reward& reward);
    void OnRewardedAdOpened();
    void OnRewardedInterstitialAdOpened();
    void OnRewardedFormatClosed(AdType format, const std::weak_ptr<engine::ads::FullScreenAd>& ad);
    void OnRewardedFormatFailedToShow(AdType format, const std::weak_ptr<engine::ads::FullScreenAd>& ad);
    std::shared_ptr<RewardedShow> TakeRewardedShow(const std::weak_ptr<engine::ads::FullScreenAd>& ad);
    void RegisterRewardedFormatHandlers(AdType format, const std::shared_ptr<engine::ads::FullScreenAd>& ad);
    void StartRewardDecision(std::shared_ptr<RewardedShow> show);
    void MakeRewardDecision();
    engine::Routine NoRewardedAdRoutine();
    // Sets AdConstants::isRewardedAdClosed after delayForGaveReward; the PerFrame and OnResume
    // checks then decide.
    engine::Routine GaveRewardWithDelay();
    void ResumeRewardCheck();  // the focus check (rewardMethod OnResume)

    // Device tiering: the device-settings JSON handed over once, the low-memory switches, and
    // the tier reported after the start.
    void HandDeviceSettingsToTiering();
    void ApplyLowMemoryTiering();
    void ReportDeviceTier();
    static const char* DeviceSettingName(DeviceSetting setting);

    // Analytics of every format: the ad-shown word (skipped without a live analytics manager) and
    // a paid report (dropped without one).
    static void ReportAdShown(const std::string& word);
    static void ReportPaid(const std::string& word, std::shared_ptr<const engine::ads::AdResponseInfo> info,
                           const engine::ads::PaidValue& value);

    // Wraps a handler for an outside service's callback. The wrapper may be called on any
    // thread; it only queues `handle` to the main thread, where it runs (in the order the calls
    // came) while this controller lives. Make the wrapper on the main thread.
    template <class... A, class F>
    auto Handoff(F handle) {
        engine::Ref<AdController> self(this);
        return [self, handle](const A&... args) {
            engine::MainThreadQueue::Post([self, handle, args...] {
                if (AdController* c = self.Get()) handle(*c, args...);
            });
        };
    }
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }

private:
    std::thread::id mainThread;
    bool lowMemoryRegistered = false;
    // Rewarded flow: the ads shown and not closed yet, the closed one awaiting its decision, the
    // waits.
    std::vector<std::shared_ptr<RewardedShow>> rewardedShows;
    std::shared_ptr<RewardedShow> rewardAwaitingDecision;
    engine::RoutineHandle rewardDecisionWait, noRewardWait;
};

}  // namespace kit
