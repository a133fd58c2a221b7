#pragma once
#include <string>

namespace kit {

// Which rewarded format opened last; the two rewarded formats alternate when both are ready.
enum class RewardedAdsShowState { None = 0, Rewarded = 1, RewardedInterstitial = 2 };

// The process-wide switches and flags of the ads kit, and a few stateless operations. Every
// member is touched on the main thread only: handlers of the ads SDK hand their events to the
// main thread before they read or write any of these.
class AdConstants {
public:
    // The ad moments that the full-screen dispatch maps to a format.
    enum class States {
        OnGameOver = 0,
        OnPlaying = 1,
        OnBecomeActive = 2,
        OnPause = 3,
        OnMainMenu = 4,
        OnMoreGames = 5,
        OnHalfSummaryMenu = 6,
        Default = 7,
        OnRewarded = 8,
        OnRewardedInterstitial = 9,
    };

    AdConstants() = delete;

    static constexpr const char* RateKey = "RATE_KEY";   // 1: the rating prompt may be offered
    static constexpr const char* CrossPromoMenuKey = "CP_Menu";

    static inline States currentState = States::OnGameOver;
    static inline RewardedAdsShowState previousRewardedAdShown = RewardedAdsShowState::None;
    static inline std::string packageName = "com.scrubline.crimescene";
    static inline bool isInternetAvaialble = false;  // the internet probe's last verdict
    static inline bool shouldShowRateMenu = false;
    static inline bool isfirstTime = false;
    static inline bool isLowEndDevice = false;       // set by device tiering; the preload loads nothing
    static inline bool limitAds = false;             // set by device tiering; the preload loads nothing

    // The show switches, one per format; a false switch keeps its format from being requested
    // or shown. Device tiering fills them in this order.
    static inline bool showBannerAd = true;
    static inline bool showAdaptiveBannerAd = true;
    static inline bool showNativeBannerAd = true;
    static inline bool showStaticAd = true;
    static inline bool showInterstitialAd = true;
    static inline bool showRewardedAd = true;
    static inline bool showRewardedInterstitialAd = true;
    static inline bool showAppOpenAd = true;

    static inline bool sawRewarded = false;
    static inline bool sawCompleteRewardedAd = false;
    static inline bool isRewardedAdClosed = false;
    static inline bool isInternetWorking = false;
    static inline bool isInternetBeingChecked = false;  // an internet check is open
    static inline int maxTryForInternet = 3;
    static inline int curTryForInternet = 0;
    static inline bool IsAdWasShowing = false;  // a full-screen ad or a cross-promotion was just shown
    static inline bool isUiOverNgui = false;

    // The internet test of every ad path: the probe found the internet working and the device
    // still reports a network.
    static bool GetInternetStatus();
    // The device reaches the internet over the carrier's data network or a local network.
    static bool isInternetReachable();

    // Stored "RATE_KEY" (1 when absent) is 1.
    static bool shouldDisplayRateMenu();
    // Stores 0 under "RATE_KEY" for good, then drops the normal banner while a controller lives.
    static void userHasRatedApp();
    // Stored "CP_Menu" (1 when absent) is 1.
    static bool shouldDisplayCPMenu();

    // Whether an app with that package identifier is installed: a scan of the package manager's
    // list through the Android bridge, repeated on every call. A failing bridge throws
    // engine::JavaException to the caller.
    static bool IsCurrentPackageAvailable(const std::string& packageName);
    static bool checkPackageAppIsPresent(const std::string& package);

    // Rich-text colour markup for log lines; the bold tags sit inside the colour tags.
    static std::string Colorize(const std::string& text, const std::string& color, bool bold);

    // Turns the collector back on and collects everything.
    static void EnableGC();
};

}  // namespace kit
