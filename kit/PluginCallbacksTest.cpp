/*
 * Connects the ad controller's events to this component's handlers. Enabling and disabling both go
 * through one table in Subscribe, so what is added is exactly what is later removed. Most handlers
 * only write a log line; the failed-banner handlers also destroy the matching banner, LoadScene
 * moves on in the build order, and promptReviewDialog puts up a rate dialog. The events are static
 * members of AdController, so subscribing needs no controller, while the steps that act on a
 * controller look up its instance first.
 */
#include "kit/PluginCallbacksTest.h"

#include <array>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/services/device/DeviceInfo.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/KitServices.h"

namespace kit {

using engine::Log;
using Banner = AdController::BannerAdTypes;

namespace {

// Looks the controller up on each call and does nothing when there is none.
void DestroyBanner(Banner type) {
    if (AdController* c = AdController::instance.Get()) c->DestroyBannerAd(type);
}

}  // namespace

// LoadScene itself changes the scene, so without this the listener would go away with the scene
// that held it.
void PluginCallbacksTest::Awake() { engine::DontDestroyOnLoad(GetGameObject()); }

void PluginCallbacksTest::OnEnable() { Subscribe(true); }

void PluginCallbacksTest::OnDisable() { Subscribe(false); }

void PluginCallbacksTest::Subscribe(bool on) {
    using Handler = void (PluginCallbacksTest::*)();
    // These events carry no arguments and the handlers are plain void members, which lets one
    // array hold every pair. The size is written out and must change with the rows: too many rows
    // do not compile, while too few leave null events at the end, which the loop below would
    // dereference.
    const std::array<std::pair<AdControllerEvent<>*, Handler>, 29> table{{
        {&AdController::gaveRewardMethod, &PluginCallbacksTest::EarnedReward},
        {&AdController::loadNextScene, &PluginCallbacksTest::LoadScene},
        {&AdController::noRewardedVideoMethod, &PluginCallbacksTest::NoRewardedVideo},
        {&AdController::cancelRewardedAdMethod, &PluginCallbacksTest::CancelRewardedAd},
        {&AdController::rewardedAdLoadMethod, &PluginCallbacksTest::RewardedAdLoaded},
        {&AdController::rewardedAdLoadFailedMethod, &PluginCallbacksTest::RewardedAdLoadFailed},
        {&AdController::rewardedAdShowingMethod, &PluginCallbacksTest::ShowingRewardedAd},
        {&AdController::rewardedAdShowingFailedMethod, &PluginCallbacksTest::ShowingFailedRewardedAd},
        {&AdController::rewardedInterstitialAdLoadMethod, &PluginCallbacksTest::RewardedInterstitialAdLoaded},
        {&AdController::rewardedInterstitialAdLoadFailedMethod, &PluginCallbacksTest::RewardedInterstitialAdLoadFailed},
        {&AdController::rewardedInterstitialAdShowingMethod, &PluginCallbacksTest::ShowingInterstitialRewardedAd},
        {&AdController::rewardedInterstitialAdShowingFailedMethod, &PluginCallbacksTest::ShowingFailedRewardedInterstitialAd},
        {&AdController::reviewDialogMethod, &PluginCallbacksTest::promptReviewDialog},
        {&AdController::bannerLoadingSuccessfulMethod, &PluginCallbacksTest::BannerAdLoadingSuccessful},
        {&AdController::bannerLoadingFailedMethod, &PluginCallbacksTest::BannerAdFailedToLoad},
        {&AdController::adaptiveBannerLoadingSuccessfulMethod, &PluginCallbacksTest::AdaptiveBannerAdLoadingSuccessful},
        {&AdController::adaptiveBannerLoadingFailedMethod, &PluginCallbacksTest::AdaptiveBannerAdFailedToLoad},
        {&AdController::nativeBannerShowMethod, &PluginCallbacksTest::NativeBannerAdLoadingSuccessful},
        {&AdController::nativeBannerLoadingFailedMethod, &PluginCallbacksTest::NativeBannerAdFailedToLoad},
        {&AdController::staticAdLoadMethod, &PluginCallbacksTest::StaticAdLoaded},
        {&AdController::staticAdLoadFailedMethod, &PluginCallbacksTest::StaticAdLoadFailed},
        {&AdController::staticAdShowingMethod, &PluginCallbacksTest::StaticAdShowing},
        {&AdController::staticAdShowingFailedMethod, &PluginCallbacksTest::StaticAdShowingFailed},
        {&AdController::staticAdClosedMethod, &PluginCallbacksTest::StaticAdClosed},
        {&AdController::videoAdLoadMethod, &PluginCallbacksTest::VideoAdLoaded},
        {&AdController::videoAdLoadFailedMethod, &PluginCallbacksTest::VideoAdLoadFailed},
        {&AdController::videoAdShowingMethod, &PluginCallbacksTest::VideoAdShowing},
        {&AdController::videoAdShowingFailedMethod, &PluginCallbacksTest::VideoAdShowingFailed},
        {&AdController::videoAdClosedMethod, &PluginCallbacksTest::VideoAdClosed},
    }};
    for (const auto& [event, handler] : table) {
        // The pair of object and handler is what names a subscription, so Remove is given the same
        // pair that Add got.
        if (on) event->Add({this, handler});
        else event->Remove({this, handler});
    }
}

void PluginCallbacksTest::EarnedReward() {
    AdController* c = AdController::instance.Get();
    // Unlike the plain log handlers below, this one needs a controller whose CanShowLogs agrees;
    // without a controller nothing is written.
    if (c && c->CanShowLogs()) Log::Info("========== Earned Reward =================");
}

// Loads the scene after the active one in build order, if there is one. With 3 scenes and index 0
// active, next is 1 and gets loaded; with index 2 active, next is 3, which is not below the count,
// so nothing happens.
void PluginCallbacksTest::LoadScene() {
    auto& runtime = engine::Runtime::Current();
    const int count = runtime.SceneCountInBuild();
    if (count < 2) return;
    const int next = runtime.ActiveScene().buildIndex + 1;
    // The lower bound catches an active scene with a negative build index: -1 would give 0, and
    // the first scene must not be loaded as its successor.
    if (next < 1 || next >= count) return;
    runtime.LoadScene(next);
}

void PluginCallbacksTest::NoRewardedVideo() {
    // The two literals join into one string, so this is a single log entry.
    Log::Info("=========================================================== PLUGIN No Rewards"
              "===========================================================");
}
void PluginCallbacksTest::CancelRewardedAd() { Log::Info("========== Cancel Reward ================="); }
void PluginCallbacksTest::RewardedAdLoaded() { Log::Info("rewarded ad loaded"); }
void PluginCallbacksTest::RewardedAdLoadFailed() { Log::Info("Fail to load rewarded ad"); }
void PluginCallbacksTest::ShowingRewardedAd() { Log::Info("Showing rewarded ad"); }
void PluginCallbacksTest::ShowingFailedRewardedAd() { Log::Info("Showing Failed rewarded ad"); }
void PluginCallbacksTest::RewardedInterstitialAdLoaded() { Log::Info("rewarded Interstitial ad loaded"); }
void PluginCallbacksTest::RewardedInterstitialAdLoadFailed() { Log::Info("Fail to load rewarded Interstitial ad"); }
void PluginCallbacksTest::ShowingInterstitialRewardedAd() { Log::Info("Showing rewarded Interstitial ad"); }
void PluginCallbacksTest::ShowingFailedRewardedInterstitialAd() { Log::Info("Showing Failed rewarded Interstitial ad"); }

// Opens the rate dialog only if AdConstants says a rate menu is due; otherwise it returns before
// any log line or banner change.
void PluginCallbacksTest::promptReviewDialog() {
    if (!AdConstants::shouldDisplayRateMenu()) return;
    Log::Info("Rate event called");
    // Only the exact value Portrait picks the portrait template; every other orientation gets the
    // landscape one.
    const bool portrait = KitServices::Device().Orientation() == engine::ScreenOrientation::Portrait;
    const char* name = portrait ? RateDialogPortrait : RateDialogLandscape;
    // The template is looked up before it is created, so the log can tell a name absent from the
    // build from a creation that failed.
    if (!engine::Resources::FindTemplate(name))
        Log::Error(std::string("Rate dialog template \"") + name + "\" is not in the build; no rate dialog shown");
    else if (!engine::Resources::Instantiate(name))
        Log::Error(std::string("Rate dialog template \"") + name + "\" could not be created");
    // Runs after either error too; only the early return at the top leaves the native banner
    // alone.
    DestroyBanner(Banner::NATIVE);
}

void PluginCallbacksTest::BannerAdLoadingSuccessful() { Log::Info("banner load successful"); }
// Passes on the type whose load failed, so the request does not name the adaptive or native
// banner.
void PluginCallbacksTest::BannerAdFailedToLoad() {
    Log::Info("banner failed to load");
    DestroyBanner(Banner::BANNER);
}
void PluginCallbacksTest::AdaptiveBannerAdLoadingSuccessful() { Log::Info("adaptive banner load successful"); }
// The type given here must match the event that Subscribe binds to this handler, which is the
// adaptive banner's failure.
void PluginCallbacksTest::AdaptiveBannerAdFailedToLoad() {
    Log::Info("adaptive banner failed to load");
    DestroyBanner(Banner::ADAPTIVE);
}
// Bound to nativeBannerShowMethod, so this line is written when that event is raised.
void PluginCallbacksTest::NativeBannerAdLoadingSuccessful() { Log::Info("native banner load successful"); }
// promptReviewDialog destroys the same type, so this may ask for a native banner that was already
// destroyed.
void PluginCallbacksTest::NativeBannerAdFailedToLoad() {
    Log::Info("native banner failed to load");
    DestroyBanner(Banner::NATIVE);
}
// From here on the handlers only log and touch neither the controller nor the scene.
void PluginCallbacksTest::StaticAdLoaded() { Log::Info("static ad Loaded Successfully"); }
void PluginCallbacksTest::StaticAdLoadFailed() { Log::Info("static ad Load Failed"); }
void PluginCallbacksTest::StaticAdShowing() { Log::Info("static ad Showing Successfully"); }
void PluginCallbacksTest::StaticAdShowingFailed() { Log::Info("static ad Showing Failed"); }
void PluginCallbacksTest::StaticAdClosed() { Log::Info("static ad closed"); }
void PluginCallbacksTest::VideoAdLoaded() { Log::Info("video ad Loaded Successfully"); }
void PluginCallbacksTest::VideoAdLoadFailed() { Log::Info("video ad Load Failed"); }
void PluginCallbacksTest::VideoAdShowing() { Log::Info("video ad Showing Successfully"); }
void PluginCallbacksTest::VideoAdShowingFailed() { Log::Info("video ad Showing Failed"); }
void PluginCallbacksTest::VideoAdClosed() { Log::Info("video ad closed"); }
void PluginCallbacksTest::ShowCrossPromotions() { Log::Info("Show Customized Cross Promotion Here"); }

}  // namespace kit
