#pragma once
#include <string_view>

namespace engine::ads {

enum class AdFormat {
    Banner = 0,
    Interstitial = 1,
    Rewarded = 2,
    RewardedInterstitial = 3,
    AppOpen = 4,
};
inline constexpr int AdFormatCount = 5;

// The format's key in the SDK configuration: "banner", "interstitial", "rewarded",
// "rewardedInterstitial", "appOpen".
constexpr std::string_view AdFormatKey(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewardedInterstitial";
        case AdFormat::AppOpen: return "appOpen";
    }
    return "";
}

// The ad object's class name, as the call log writes it: "BannerView", "InterstitialAd", ...
constexpr std::string_view AdFormatClass(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "BannerView";
        case AdFormat::Interstitial: return "InterstitialAd";
        case AdFormat::Rewarded: return "RewardedAd";
        case AdFormat::RewardedInterstitial: return "RewardedInterstitialAd";
        case AdFormat::AppOpen: return "AppOpenAd";
    }
    return "";
}

}  // namespace engine::ads
