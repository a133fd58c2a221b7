/*
 * Turns the steps of an ad's life into calls on the controller's listener lists, so that other
 * code can follow ads without touching the SDK. The banner and full-screen handlers call these
 * methods after updating their own flags, and a listener therefore sees the new state. The methods
 * keep no state and check nothing: calling one twice notifies the listeners twice.
 */
#include "kit/AdController.h"

namespace kit {

// Each raise reads its list once and calls every listener in turn on this thread (always the
// main thread: the SDK callbacks that lead here were handed over first).

void AdController::LoadNextSceneMethod() { loadNextScene.Raise(); }
void AdController::RewardedInterstitialAdLoaded() { rewardedInterstitialAdLoadMethod.Raise(); }
void AdController::RewardedInterstitialAdLoadFailed() { rewardedInterstitialAdLoadFailedMethod.Raise(); }
void AdController::RewardedInterstitialAdShowing() { rewardedInterstitialAdShowingMethod.Raise(); }
void AdController::RewardedInterstitialAdShowingFailed() { rewardedInterstitialAdShowingFailedMethod.Raise(); }
void AdController::GaveReward() { gaveRewardMethod.Raise(); }
void AdController::RewardedAdLoaded() { rewardedAdLoadMethod.Raise(); }
void AdController::RewardedAdLoadFailed() { rewardedAdLoadFailedMethod.Raise(); }
void AdController::RewardedAdShowing() { rewardedAdShowingMethod.Raise(); }
void AdController::RewardedAdShowingFailed() { rewardedAdShowingFailedMethod.Raise(); }
void AdController::NoReward() { noRewardedVideoMethod.Raise(); }
void AdController::CancelRewardedAd() { cancelRewardedAdMethod.Raise(); }
void AdController::BannerLoadingFailed() { bannerLoadingFailedMethod.Raise(); }
// Also raised when a banner view that already exists is shown again, so one load can lead to
// several of these calls.
void AdController::BannerAdLoadingSuccessful() { bannerLoadingSuccessfulMethod.Raise(); }
void AdController::AdaptiveBannerLoadingFailed() { adaptiveBannerLoadingFailedMethod.Raise(); }
void AdController::AdaptiveBannerAdLoadingSuccessful() { adaptiveBannerLoadingSuccessfulMethod.Raise(); }
void AdController::NativeBannerLoadingFailed() { nativeBannerLoadingFailedMethod.Raise(); }
// The native kind's counterpart of the two loading-successful events: raised after a load and on
// each repeated show of an existing view.
void AdController::NativeBannerShow() { nativeBannerShowMethod.Raise(); }
void AdController::StaticAdLoaded() { staticAdLoadMethod.Raise(); }
void AdController::StaticAdLoadFailed() { staticAdLoadFailedMethod.Raise(); }
void AdController::StaticAdShowing() { staticAdShowingMethod.Raise(); }
void AdController::StaticAdShowingFailed() { staticAdShowingFailedMethod.Raise(); }
void AdController::StaticAdClosed() { staticAdClosedMethod.Raise(); }
void AdController::VideoAdLoaded() { videoAdLoadMethod.Raise(); }
void AdController::VideoAdLoadFailed() { videoAdLoadFailedMethod.Raise(); }
// The interstitial's handlers report through the video events, while the static ad has its own set
// above.
void AdController::VideoAdShowing() { videoAdShowingMethod.Raise(); }
void AdController::VideoAdShowingFailed() { videoAdShowingFailedMethod.Raise(); }
void AdController::VideoAdClosed() { videoAdClosedMethod.Raise(); }
// Removes nothing itself; taking the overlay away is left to the listeners.
void AdController::DestroyAdsLoadingUI() { adsLoadingUIMethod.Raise(); }

// The argument is ignored: listeners receive what the fetchValue member holds at the time of the
// call.
void AdController::RemoteConfigSuccess(const RemoteValues&) { onRemoteConfigSuccess.Raise(fetchValue); }

}  // namespace kit
