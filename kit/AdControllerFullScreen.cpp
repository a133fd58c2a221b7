/*
 * Chooses a full-screen ad for a game state or a direct request and follows it from the counter to
 * its closing. ChangeState maps the state to a format for ShowAd; the show methods then note the
 * format in adtypeToShow and switch on the counter panel, whose end leads to
 * ShowAdAfterTheCounter. The SDK's events come back to the On... handlers, which clear the request
 * flags, report to analytics and raise the controller's events. Closing an ad also requests its
 * successor.
 */
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CrossPromoManager.h"

// Full-screen dispatch: ShowAd decides per format whether an ad is shown, replaced by a
// cross-promotion or handed to the rewarded flow. A ready static ad or interstitial is shown only
// at the end of the pre-ad counter (`ShowAdAfterTheCounter`).

namespace kit {
using engine::Log;

void AdController::ShowAd(AdType type) {
    const bool open = canShowAds && AdConstants::GetInternetStatus();
    switch (type) {
        case AdType::INTERSTITIAL:
            if (open && AdConstants::showInterstitialAd) {
                ShowInterstitialAd(false);
                return;
            }
            // Reached when canShowAds is false or there is no internet. The promotion checks the
            // connection itself, so offline nothing appears, while with a connection it can still
            // stand in for the barred ad.
            if (AdConstants::showInterstitialAd) {
                ShowCrossPromo(false);
                return;
            }
            [[fallthrough]];  // switched off: treated as a static ad
        case AdType::STATIC:
            if (open && AdConstants::showStaticAd) ShowStaticAd(false);
            else ShowCrossPromo(false);
            return;
        case AdType::REWARDED:
            showNoAdAvailable = false;
            // Rewarded interstitials stand in only when rewarded ads are switched off, and that
            // branch does not look at `open`. With rewarded ads on but no connection, the user
            // gets the dialog even if rewarded interstitials are on.
            if (open && AdConstants::showRewardedAd) ShowRewardedAd();
            else if (!AdConstants::showRewardedAd && AdConstants::showRewardedInterstitialAd)
                ShowRewardedAdWithOrWithoutConfirmatation(true);
            else showNoRewardedAdDialog();
            return;
        case AdType::REWARDED_INTERSTITIAL:
            ShowRewardedAdWithOrWithoutConfirmatation(true);
            return;
        case AdType::OPEN_AD:
            if (open && !isOpenAdBeingRequested && AdConstants::showAppOpenAd) ShowAdIfAvailable();
            return;
    }
}

void AdController::ChangeState() {
    using States = AdConstants::States;
    switch (AdConstants::currentState) {
        case States::OnGameOver: ShowAd(AdType::INTERSTITIAL); break;
        case States::OnPlaying:
        case States::OnMainMenu:
        case States::OnHalfSummaryMenu: ShowAd(AdType::STATIC); break;
        case States::OnBecomeActive:
            if (showAdsOnBecomeActive) ShowAd(AdType::STATIC);
            break;
        case States::OnPause:
            // Pauses alternate between the formats: a count of 0 gives an interstitial, 1 a static
            // ad, 2 an interstitial again. The count moves on whether or not an ad appeared.
            ShowAd(staticAdCount > 0 && staticAdCount % 2 == 1 ? AdType::STATIC : AdType::INTERSTITIAL);
            ++staticAdCount;
            break;
        case States::OnMoreGames:
        case States::Default: break;
        case States::OnRewarded: ShowAd(AdType::REWARDED); break;
        case States::OnRewardedInterstitial: ShowAd(AdType::REWARDED_INTERSTITIAL); break;
    }
}

void AdController::ShowStaticAd(bool) {
    // Noted before the readiness test, so that OnAdLoadingComplete can return to this format after
    // a load.
    cur_AdType = AdType::STATIC;
    if (staticAd && staticAd->CanShowAd()) {
        adtypeToShow = "Static";
        EnableCounterBeforeAd();
        return;
    }
    if (showLogs) Log::Info("------ STATIC AD IS NOT READY YET -------");
    // The promotion fills this opportunity; the load requested below serves a later one.
    ShowCrossPromo(false);
    RequestAndLoadStaticlAd();
}

void AdController::ShowInterstitialAd(bool) {
    cur_AdType = AdType::INTERSTITIAL;
    if (interstitialAd && interstitialAd->CanShowAd()) {
        // ShowAdAfterTheCounter compares this word letter for letter, so the spelling has to stay
        // the same in both places.
        adtypeToShow = "Interstial";
        EnableCounterBeforeAd();
        return;
    }
    ShowCrossPromo(false);
    RequestAndLoadInterstitialAd();
    if (showLogs) Log::Info("------ INTERSTITIAL AD IS NOT READY YET -------");
}

// Switching the panel on starts its countdown, and the ad itself is not touched until that ends.
void AdController::EnableCounterBeforeAd() {
    if (engine::GameObject* panel = AdsCounterPanel.Get()) panel->SetActive(true);
}

// The choice was made before the count began, so only the stored word tells which ad to show. A
// word that matches none of the three shows nothing.
void AdController::ShowAdAfterTheCounter() {
    if (adtypeToShow == "Interstial") ShowInterstitialAfterCounter();
    else if (adtypeToShow == "Static") ShowStaticAdAfterCounter();
    else if (adtypeToShow == "Rewarded") ShowRewardedAdAfterCounter();
}

void AdController::ShowStaticAdAfterCounter() {
    isStaticAdBeingRequested = false;
    AdConstants::IsAdWasShowing = true;
    // The ad can be destroyed while the counter runs, so the pointer is tested again here.
    if (staticAd) staticAd->Show();
}

void AdController::ShowInterstitialAfterCounter() {
    isInterstitialAdBeingRequested = false;
    AdConstants::IsAdWasShowing = true;
    if (interstitialAd) interstitialAd->Show();
}

bool AdController::CanShowCrossPromotions() {
    // Offered only while the manager has a card it can promote: with every promoted app installed
    // the fallback would open nothing, and a rewarded request would wait for a dialog that never
    // comes instead of telling the user that no rewarded ad is available.
    CrossPromoManager* manager = crossPromoManager.Get();
    return showCrossPromotions && manager && AdConstants::GetInternetStatus() && manager->HasPromotableCard();
}

void AdController::ShowCrossPromo(bool isRewarded) {
    // The check also establishes that the manager exists, which the dereference relies on.
    if (CanShowCrossPromotions()) crossPromoManager->ShowCrossPromotion(isRewarded);
}

void AdController::ShowAdsLoadingUI() { engine::Resources::Instantiate("AdsLoadingUI", &GetTransform()); }

// Goes back through the show method of the format last asked for, so readiness is tested again and
// the counter still runs before the ad appears. Other formats are ignored.
void AdController::OnAdLoadingComplete() {
    if (cur_AdType == AdType::INTERSTITIAL) {
        if (showLogs) Log::Info("------ Loading Complete For INTERSTITIAL AD -------");
        ShowInterstitialAd(false);
    } else if (cur_AdType == AdType::STATIC) {
        if (showLogs) Log::Info("------ Loading Complete For STATIC AD -------");
        ShowStaticAd(false);
    }
}

void AdController::DestroyStaticAd() {
    // Destroy has to come before the reset, which gives up the controller's pointer to the ad.
    // With the pointer empty, ShowStaticAd takes its not-ready path.
    if (staticAd) staticAd->Destroy();
    staticAd.reset();
}

void AdController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->Destroy();
    interstitialAd.reset();
}

// A direct entry that bypasses ShowAd, so canShowAds and the format's switch are not consulted.
// Without an ad object it does nothing: no promotion and no load request.
void AdController::ShowStatic() {
    if (AdConstants::GetInternetStatus() && staticAd) ShowStaticAd(false);
}

void AdController::ShowInterstitial() {
    if (AdConstants::GetInternetStatus() && interstitialAd) ShowInterstitialAd(false);
}

// The static ad's and the interstitial's events, handed over from the SDK's thread. Their lines
// are written whatever showLogs says.

void AdController::OnStaticAdPaid(const std::shared_ptr<engine::ads::InterstitialAd>& ad,
                                  const engine::ads::PaidValue& value) {
    if (!sendAdPaidEvents) return;
    Log::Info("(------ PAID EVENT STATIC AD ------");
    // When the ad is already gone the payment is still reported, only without response
    // information.
    ReportPaid("STATIC", ad ? ad->GetResponseInfo() : nullptr, value);
}

void AdController::OnStaticAdOpened() {
    Log::Info("(------ SHOWING STATIC AD ------");
    ReportAdShown("STATIC");
    isStaticAdBeingRequested = false;
    StaticAdShowing();
}

void AdController::OnStaticAdClosed() {
    Log::Info("(------ CLOSED STATIC AD ------");
    isStaticAdBeingRequested = false;
    AdConstants::IsAdWasShowing = true;
    // The next static ad is requested before the listeners hear of the closing; the interstitial's
    // handler does these two steps the other way round.
    RequestAndLoadStaticlAd();
    StaticAdClosed();
}

// Requests no replacement; the next ShowStaticAd does so if it finds no ad ready.
void AdController::OnStaticAdFailedToShow() {
    Log::Info("(------ SHOWING FAILED STATIC AD ------");
    isStaticAdBeingRequested = false;
    StaticAdShowingFailed();
}

void AdController::OnInterstitialAdPaid(const std::shared_ptr<engine::ads::InterstitialAd>& ad,
                                        const engine::ads::PaidValue& value) {
    if (!sendAdPaidEvents) return;
    Log::Info("(------ PAID EVENT INTERSTITIAL AD ------");
    ReportPaid("INTERSTITIAL", ad ? ad->GetResponseInfo() : nullptr, value);
}

void AdController::OnInterstitialAdOpened() {
    Log::Info("(------ SHOWING INTERSTITIAL AD ------");
    ReportAdShown("INTERSTITIAL");
    isInterstitialAdBeingRequested = false;
    VideoAdShowing();
}

void AdController::OnInterstitialAdClosed() {
    Log::Info("(------ CLOSED INTERSTITIAL AD ------");
    isInterstitialAdBeingRequested = false;
    AdConstants::IsAdWasShowing = true;
    // Listeners run before the next load is requested, so one that throws would keep that request
    // from being made.
    VideoAdClosed();
    RequestAndLoadInterstitialAd();
}

void AdController::OnInterstitialAdFailedToShow() {
    Log::Info("(------ SHOWING FAILED INTERSTITIAL AD ------");
    isInterstitialAdBeingRequested = false;
    VideoAdShowingFailed();
}

}  // namespace kit
