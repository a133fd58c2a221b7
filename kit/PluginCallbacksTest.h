#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace kit {

// The kit's ready-made listener of the ad controller's events. Besides logging them it moves the
// first scene on when the controller's ads start raises loadNextScene, opens the rate dialog on
// reviewDialogMethod and destroys a banner view whose load failed. It survives scene loads and
// listens while it is enabled; it must be enabled before the controller raises loadNextScene.
class PluginCallbacksTest : public engine::Component {
public:
    static constexpr const char* RateDialogLandscape = "NativeAndroidRateDialogMenu";
    static constexpr const char* RateDialogPortrait = "PotraitNativeAndroidRateDialogMenu";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void EarnedReward();
    void LoadScene();
    void NoRewardedVideo();
    void CancelRewardedAd();
    void RewardedAdLoaded();
    void RewardedAdLoadFailed();
    void ShowingRewardedAd();
    void ShowingFailedRewardedAd();
    void RewardedInterstitialAdLoaded();
    void RewardedInterstitialAdLoadFailed();
    void ShowingInterstitialRewardedAd();
    void ShowingFailedRewardedInterstitialAd();
    void promptReviewDialog();
    void BannerAdLoadingSuccessful();
    void BannerAdFailedToLoad();
    void AdaptiveBannerAdLoadingSuccessful();
    void AdaptiveBannerAdFailedToLoad();
    void NativeBannerAdLoadingSuccessful();
    void NativeBannerAdFailedToLoad();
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
    // Subscribed to nothing; a game may call it to show its own cross-promotion.
    void ShowCrossPromotions();

    static void Reflect(engine::TypeBuilder<PluginCallbacksTest>&) {}

private:
    void Subscribe(bool on);
};

}  // namespace kit
