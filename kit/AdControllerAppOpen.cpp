#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/services/ads/AdsSdk.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/KitServices.h"

// App-open ads: at most one held, good for TIMEOUT after it loaded, shown on return to the app
// (ShowAdIfAvailable, through ShowAd(OPEN_AD)) and once on the first loading screen
// (ShowAppOpenAdAtFirstTimeIfAvailable). Another full-screen ad that was just shown marks
// AdConstants::IsAdWasShowing, and the next attempt then only clears the mark, so coming back
// from that ad brings no app-open ad over it.
//
// Load results and the ad's events arrive on the SDK's thread; like every other format they are
// handed to the main thread (Handoff) before they touch the slot, the flags or the banners.

namespace kit {
using engine::Log;
using engine::ads::AdError;
using engine::ads::AppOpenAd;

namespace {

// The runtime's real clock as a time point. The held ad's expiry is measured on it, so a run on
// the virtual clock (and a test that moves the clock) sees the lifetime run out without waiting
// four hours of wall time. Only ever compared with another reading of the same clock.
std::chrono::system_clock::time_point LocalNow() {
    const double seconds = engine::Runtime::HasCurrent() ? engine::Runtime::Current().realTime : 0.0;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}

std::string ActiveSceneName() {
    return engine::Runtime::HasCurrent() ? engine::Runtime::Current().ActiveScene().name : std::string();
}

// Shows the held ad when it can still be shown; true then. An ad that cannot (expired, or the
// SDK refuses it) would never close or fail, so nothing would clear the show flag again and no
// later attempt, request included, would ever pass: the flag is cleared here and the caller asks
// for a fresh ad, which releases the stale one.
bool ShowHeldOpenAd(AdController& c) {
    if (c.openAd && c.openAd->CanShowAd() && LocalNow() < c._expireTime) {
        Log::Info("Showing app open ad.");
        c.openAd->Show();
        return true;
    }
    Log::Error("App open ad is not ready yet.");
    c.isOpenAdBeingRequested = false;
    return false;
}

}  // namespace

void AdController::RequestAndLoadOpenAd() {
    if (isOpenAdBeingRequested || !AdConstants::GetInternetStatus() || ANDROID_OPEN_ADS.empty() ||
        !AdConstants::showAppOpenAd)
        return;
    RequestAppOpenAtStartOfGame();
}

// No guards: the start of the game asks even offline or without a unit id; what cannot be
// loaded shows up as the SDK's error line.
void AdController::RequestAppOpenAtStartOfGame() {
    if (showLogs) Log::Info("---------- REQUESTING OPEN ADS ----------");
    if (openAd) openAd->Destroy();
    openAd.reset();
    KitServices::Ads().LoadAppOpenAd(
        ANDROID_OPEN_ADS, CreateAdRequest(),
        Handoff<std::shared_ptr<AppOpenAd>, std::optional<AdError>>(
            [](AdController& c, const std::shared_ptr<AppOpenAd>& ad, const std::optional<AdError>& error) {
                if (error) {
                    Log::Error("App open ad failed to load an ad with error : " + error->ToString());
                    return;
                }
                if (!ad) {
                    Log::Error("Unexpected error: App open ad load event fired with  null ad and null error.");
                    return;
                }
                if (c.showLogs) Log::Info("------ OPEN AD LOADED -------");
                c.openAd = ad;
                c._expireTime = LocalNow() + TIMEOUT;
                c.RegisterEventHandlersOpenApp(ad);
            }));
}

void AdController::ShowAdIfAvailable() {
    if (openAd && !AdConstants::IsAdWasShowing && !isOpenAdBeingRequested) {
        isOpenAdBeingRequested = true;
        HideBannerAd(BannerAdTypes::BANNER);
        HideBannerAd(BannerAdTypes::NATIVE);
        if (!ShowHeldOpenAd(*this)) RequestAndLoadOpenAd();
        return;
    }
    AdConstants::IsAdWasShowing = false;
    if (!openAd) RequestAndLoadOpenAd();
}

// The first loading screen: no banner is up to hide yet, and the ad is asked for without the
// show switch, the internet test or the ads gate.
void AdController::ShowAppOpenAdAtFirstTimeIfAvailable() {
    if (openAd && !AdConstants::IsAdWasShowing && !isOpenAdBeingRequested) {
        isOpenAdBeingRequested = true;
        if (!ShowHeldOpenAd(*this)) RequestAppOpenAtStartOfGame();
        return;
    }
    AdConstants::IsAdWasShowing = false;
    if (!openAd) RequestAppOpenAtStartOfGame();
}

void AdController::RegisterEventHandlersOpenApp(const std::shared_ptr<AppOpenAd>& ad) {
    ad->onAdPaid.Add(Handoff<engine::ads::PaidValue>([](AdController& c, const engine::ads::PaidValue& v) {
        if (!c.sendAdPaidEvents) return;
        Log::Info("------ PAID EVENT OPEN AD -------");
        ReportPaid("OPEN_AD", c.openAd ? c.openAd->GetResponseInfo() : nullptr, v);
    }));
    ad->onAdImpressionRecorded.Add(Handoff<>([](AdController&) { Log::Info("App open ad recorded an impression."); }));
    ad->onAdClicked.Add(Handoff<>([](AdController&) { Log::Info("App open ad was clicked."); }));
    ad->onAdFullScreenContentOpened.Add(Handoff<>([](AdController& c) {
        if (c.showLogs) Log::Info("------ SHOWING OPEN AD -------");
        ReportAdShown("OPEN AD");
    }));
    ad->onAdFullScreenContentClosed.Add(Handoff<>([](AdController& c) {
        if (ActiveSceneName() != "Splash") c.ShowBannerAd();
        if (c.showLogs) Log::Info("------ CLOSED OPEN AD -------");
        c.isOpenAdBeingRequested = false;
        AdConstants::IsAdWasShowing = false;
        c.RequestAndLoadOpenAd();
    }));
    ad->onAdFullScreenContentFailed.Add(Handoff<AdError>([](AdController& c, const AdError&) {
        if (c.showLogs) Log::Info("------ SHOWING FAILED OPEN AD -------");
        c.isOpenAdBeingRequested = false;
        c.RequestAndLoadOpenAd();
    }));
}

}  // namespace kit
