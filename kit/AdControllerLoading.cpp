/*
 * Each request passes its checks, destroys the ad it replaces, sets its in-flight flag and calls
 * the SDK. The result comes back through Handoff to the format's Handle method, which fills or
 * empties the slot, clears the flag, tells the listeners and calls ChainStep. ChainStep goes back
 * through LoadAd, so one result leads to the next request. The in-flight flags, methodstobeloaded
 * and isFirstAdsFlowdone are shared by all these steps, and the flag must be cleared before
 * ChainStep reads it.
 */
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/services/ads/AdsSdk.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/KitServices.h"

// Full-screen loading: one loaded ad kept ready per format, the first-load chain (rewarded,
// static, interstitial; the rewarded interstitial ends the phase) and, in the normal phase, the
// deferred-load list that keeps the interstitial pair and the rewarded pair from loading at the
// same time. Load results arrive on the SDK's thread and are handed to the main thread first.

namespace kit {
using engine::Log;
using engine::ads::AdError;
using engine::ads::FullScreenAd;

namespace {

bool InList(const std::vector<AdController::AdType>& list, AdController::AdType type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

// Removes `type` from the list; true when it was there.
bool TakeFromList(std::vector<AdController::AdType>& list, AdController::AdType type) {
    // Removes the first match only, which is enough because DeferWhileOtherPairLoads never adds a
    // type that is already waiting.
    auto it = std::find(list.begin(), list.end(), type);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// A template because a slot typed for a derived ad cannot bind to a reference to
// shared_ptr<FullScreenAd>. Destroy acts on the ad itself, so it also affects other holders of the
// pointer, while reset drops only this slot's share. An empty slot is left as it is.
template <class Ad>
void Release(std::shared_ptr<Ad>& slot) {
    if (slot) slot->Destroy();
    slot.reset();
}

std::string ResponseText(const FullScreenAd& ad) {
    auto info = ad.GetResponseInfo();
    return info ? info->ToString() : std::string();
}

}  // namespace

// ChainStep issues its requests through here, so a waiting type runs the same checks as a direct
// call and may be refused or deferred again.
void AdController::LoadAd(AdType type) {
    switch (type) {
        case AdType::STATIC: RequestAndLoadStaticlAd(); break;
        case AdType::INTERSTITIAL: RequestAndLoadInterstitialAd(); break;
        case AdType::REWARDED: RequestAndLoadRewardedAd(); break;
        case AdType::REWARDED_INTERSTITIAL: RequestAndLoadRewardedInterstitialAd(); break;
        case AdType::OPEN_AD: RequestAndLoadOpenAd(); break;
    }
}

// In the normal phase a request waits in the deferred-load list while the other pair loads; true
// when it must wait. Otherwise it leaves the list, so that it is not issued a second time.
bool AdController::DeferWhileOtherPairLoads(AdType type, bool otherPairInFlight) {
    // The first-load phase never defers: there each result or refusal issues the next request
    // itself, and a request parked in the list would stop that chain.
    if (!isFirstAdsFlowdone) return false;
    if (otherPairInFlight) {
        // Repeated requests collapse into one entry: two static requests during a rewarded load
        // leave a single STATIC in the list and lead to one load later.
        if (!InList(methodstobeloaded, type)) methodstobeloaded.push_back(type);
        return true;
    }
    TakeFromList(methodstobeloaded, type);
    return false;
}

void AdController::RequestAndLoadStaticlAd() {
    // A refusal in the first phase has to pass the turn to the interstitial, since no result will
    // arrive to do it. The in-flight test stays apart below, so that a repeated call during a
    // static load does not push the chain on early.
    if (ANDROID_Static.empty() || !AdConstants::GetInternetStatus() || !AdConstants::showStaticAd) {
        isStaticAdBeingRequested = false;
        if (!isFirstAdsFlowdone) RequestAndLoadInterstitialAd();
        return;
    }
    if (isStaticAdBeingRequested) return;
    // Only the rewarded pair blocks this request. An interstitial in flight does not, so static
    // and interstitial may load side by side.
    if (DeferWhileOtherPairLoads(AdType::STATIC, isRewardedAdBeingRequested || isRewardedInterstitialAdBeingRequested))
        return;
    if (showLogs) Log::Info("------ REQUESTING STATIC AD -------");
    // Comes after the deferral, so a request that has to wait keeps its ready ad. Once past this
    // point there is no static ad to show until the new result arrives, even if the old one was
    // still unused.
    Release(staticAd);
    isStaticAdBeingRequested = true;
    // A fresh handler for each request, kept alive by the callback's capture, so a failure flag
    // from an earlier load cannot spoil this one.
    auto handler = std::make_shared<LoadResultHandler>();
    KitServices::Ads().LoadInterstitialAd(ANDROID_Static, CreateAdRequest(),
                            Handoff<std::shared_ptr<engine::ads::InterstitialAd>, std::optional<AdError>>(
                                [handler](AdController& c, auto ad, auto error) {
                                    c.HandleStaticLoad(*handler, std::move(ad), std::move(error));
                                }));
}

void AdController::RequestAndLoadInterstitialAd() {
    // Unlike the static and rewarded requests, a refusal here just returns, in either phase:
    // nothing follows the interstitial in the chain.
    if (ANDROID_Interstitial.empty() || !AdConstants::GetInternetStatus() || isInterstitialAdBeingRequested ||
        !AdConstants::showInterstitialAd)
        return;
    if (DeferWhileOtherPairLoads(AdType::INTERSTITIAL,
                                 isRewardedAdBeingRequested || isRewardedInterstitialAdBeingRequested))
        return;
    if (showLogs) Log::Info("------ REQUESTING INTERSITIAL AD -------");
    Release(interstitialAd);
    isInterstitialAdBeingRequested = true;
    auto handler = std::make_shared<LoadResultHandler>();
    KitServices::Ads().LoadInterstitialAd(ANDROID_Interstitial, CreateAdRequest(),
                            Handoff<std::shared_ptr<engine::ads::InterstitialAd>, std::optional<AdError>>(
                                [handler](AdController& c, auto ad, auto error) {
                                    c.HandleInterstitialLoad(*handler, std::move(ad), std::move(error));
                                }));
}

void AdController::RequestAndLoadRewardedAd() {
    if (ANDROID_Rewarded.empty() || !AdConstants::GetInternetStatus() || isRewardedAdBeingRequested ||
        !AdConstants::showRewardedAd) {
        // The rewarded request opens the chain, so its refusal moves on to the static ad. With no
        // internet in the first phase, this call reaches the static request, which is refused and
        // calls the interstitial request, which returns without a load.
        if (!isFirstAdsFlowdone) RequestAndLoadStaticlAd();
        return;
    }
    if (DeferWhileOtherPairLoads(AdType::REWARDED, isStaticAdBeingRequested || isInterstitialAdBeingRequested))
        return;
    if (showLogs) Log::Info("------ REQUESTING REWARDED AD -------");
    Release(rewardedAd);
    isRewardedAdBeingRequested = true;
    auto handler = std::make_shared<LoadResultHandler>();
    KitServices::Ads().LoadRewardedAd(ANDROID_Rewarded, CreateAdRequest(),
                        Handoff<std::shared_ptr<engine::ads::RewardedAd>, std::optional<AdError>>(
                            [handler](AdController& c, auto ad, auto error) {
                                c.HandleRewardedLoad(*handler, std::move(ad), std::move(error));
                            }));
}

void AdController::RequestAndLoadRewardedInterstitialAd() {
    if (ANDROID_Rewarded_Interstitial.empty() || !AdConstants::GetInternetStatus() ||
        isRewardedInterstitialAdBeingRequested || !AdConstants::showRewardedInterstitialAd) {
        // With no load there will be no result to end the phase, so it ends here. While
        // isFirstAdsFlowdone stays false nothing is ever deferred, and
        // ShowRewardedAdWithOrWithoutConfirmatation also looks at canShowAds before it offers this
        // format.
        if (!isFirstAdsFlowdone) isFirstAdsFlowdone = canShowAds = true;
        return;
    }
    if (DeferWhileOtherPairLoads(AdType::REWARDED_INTERSTITIAL,
                                 isStaticAdBeingRequested || isInterstitialAdBeingRequested))
        return;
    if (showLogs) Log::Info("------ REQUESTING REWARDED INTERSTITIAL AD -------");
    Release(rewardedInterstitialAd);
    isRewardedInterstitialAdBeingRequested = true;
    auto handler = std::make_shared<LoadResultHandler>();
    KitServices::Ads().LoadRewardedInterstitialAd(
        ANDROID_Rewarded_Interstitial, CreateAdRequest(),
        Handoff<std::shared_ptr<engine::ads::RewardedInterstitialAd>, std::optional<AdError>>(
            [handler](AdController& c, auto ad, auto error) {
                c.HandleRewardedInterstitialLoad(*handler, std::move(ad), std::move(error));
            }));
}

// The first steps every result shares: the error lines and the handler's load-status flag. True
// when the result is a success (an ad, no error, and the flag still set).
bool AdController::CheckLoadResult(LoadResultHandler& handler, const FullScreenAd* ad,
                                   const std::optional<AdError>& error, const char* word) {
    // An error wins over an ad: if both arrive, the flag is cleared and the result counts as a
    // failure. The flag is not set again here, so a later ad through the same handler fails too.
    // The "Unexpected error" line is kept for a result with neither, so that a plain failure is
    // logged once.
    if (error) {
        Log::Error(std::string(word) + " ad failed to load an ad with error : " + error->ToString());
        handler.tryingToLoadStatus = false;
    }
    if (!ad) {
        handler.tryingToLoadStatus = false;
        if (!error) Log::Error(std::string("Unexpected error: ") + word + " load event fired with null ad and null error.");
    }
    return ad && handler.tryingToLoadStatus;
}

void AdController::HandleStaticLoad(LoadResultHandler& handler, std::shared_ptr<engine::ads::InterstitialAd> ad,
                                    std::optional<AdError> error) {
    // Read before anything else, because the listeners run before ChainStep and could change the
    // phase in between.
    const bool firstLoadPhase = !isFirstAdsFlowdone;
    if (CheckLoadResult(handler, ad.get(), error, "STATIC")) {
        Log::Info("STATIC ad loaded with response : " + ResponseText(*ad));
        staticAd = ad;
        Log::Info("------ STATIC AD LOADED -------");
        isStaticAdLoaded = true;
        // Must come before ChainStep. With the flag still set, a waiting rewarded request would be
        // taken from the list, find the static ad in flight and be put straight back, with this
        // result already used up.
        isStaticAdBeingRequested = false;
        StaticAdLoaded();
        ChainStep(AdType::STATIC, firstLoadPhase);
        // Handlers belong to the ad object, so every loaded ad needs its own set. The local
        // pointer keeps this ad valid even if a listener or the chain has emptied the slot by now.
        RegisterEventHandlersStaticAd(ad);
        return;
    }
    Log::Info("(------  LOAD FAILED STATIC AD ------");
    Release(staticAd);
    // Set on failure as well, so it tells that a result has come, not that an ad is held; the slot
    // answers that. The other formats do the same.
    isStaticAdLoaded = true;
    isStaticAdBeingRequested = false;
    StaticAdLoadFailed();
    ChainStep(AdType::STATIC, firstLoadPhase);
}

void AdController::HandleInterstitialLoad(LoadResultHandler& handler,
                                          std::shared_ptr<engine::ads::InterstitialAd> ad,
                                          std::optional<AdError> error) {
    const bool firstLoadPhase = !isFirstAdsFlowdone;
    if (CheckLoadResult(handler, ad.get(), error, "Interstitial")) {
        Log::Info("Interstitial ad loaded with response : " + ResponseText(*ad));
        interstitialAd = ad;
        Log::Info("(------ INTERSTITIAL AD LOADED ------");
        isInterstitialLoaded = true;
        isInterstitialAdBeingRequested = false;
        VideoAdLoaded();
        ChainStep(AdType::INTERSTITIAL, firstLoadPhase);
        RegisterEventHandlersInterstitialAd(ad);
        return;
    }
    Log::Info("(------ LOAD FAILED INTERSTITIAL AD ------");
    Release(interstitialAd);
    isInterstitialLoaded = true;
    isInterstitialAdBeingRequested = false;
    VideoAdLoadFailed();
    // A failure chains exactly like a success; otherwise rewarded requests waiting for this load
    // would stay in the list.
    ChainStep(AdType::INTERSTITIAL, firstLoadPhase);
}

void AdController::HandleRewardedLoad(LoadResultHandler& handler, std::shared_ptr<engine::ads::RewardedAd> ad,
                                      std::optional<AdError> error) {
    const bool firstLoadPhase = !isFirstAdsFlowdone;
    if (CheckLoadResult(handler, ad.get(), error, "Rewarded")) {
        Log::Info("(------ REWARDED AD LOADED ------");
        isRewardedAdBeingRequested = false;
        isRewardedAdLoaded = true;
        RewardedAdLoaded();
        // Set on either outcome, so showing can be allowed from the first rewarded result on,
        // before the first-load phase has ended.
        canShowAds = true;
        ChainStep(AdType::REWARDED, firstLoadPhase);
        Log::Info("Rewarded ad loaded with response : " + ResponseText(*ad));
        // The slot is filled after the listeners and ChainStep have run, unlike the static and
        // interstitial slots, so code called from those two does not yet find this ad in
        // rewardedAd.
        rewardedAd = ad;
        RegisterEventHandlersRewardedAd(ad);
        return;
    }
    Log::Info("(------ LOAD FAILED REWARDED AD ------");
    Release(rewardedAd);
    isRewardedAdBeingRequested = false;
    isRewardedAdLoaded = true;
    RewardedAdLoadFailed();
    canShowAds = true;
    ChainStep(AdType::REWARDED, firstLoadPhase);
}

void AdController::HandleRewardedInterstitialLoad(LoadResultHandler& handler,
                                                  std::shared_ptr<engine::ads::RewardedInterstitialAd> ad,
                                                  std::optional<AdError> error) {
    const bool firstLoadPhase = !isFirstAdsFlowdone;
    if (CheckLoadResult(handler, ad.get(), error, "Rewarded interstitial")) {
        Log::Info("(------ REWARDED INTERSTITIAL AD LOADED ------");
        isRewardedInterstitialLoaded = true;
        isRewardedInterstitialAdBeingRequested = false;
        RewardedInterstitialAdLoaded();
        // In the first phase this step issues no load; it ends the phase, and deferral applies
        // from then on.
        ChainStep(AdType::REWARDED_INTERSTITIAL, firstLoadPhase);
        Log::Info("Rewarded interstitial ad loaded with response : " + ResponseText(*ad));
        rewardedInterstitialAd = ad;
        RegisterEventHandlersRewardedInterstitial(ad);
        return;
    }
    Log::Info("(------ LOAD FAILED REWARDED INTERSTITIAL AD ------");
    Release(rewardedInterstitialAd);
    isRewardedInterstitialLoaded = true;
    isRewardedInterstitialAdBeingRequested = false;
    RewardedInterstitialAdLoadFailed();
    ChainStep(AdType::REWARDED_INTERSTITIAL, firstLoadPhase);
}

// What a result issues next. The phase is the one the result found when it arrived.
void AdController::ChainStep(AdType result, bool firstLoadPhase) {
    // Each type is taken out before its load is issued, so one refused for lack of internet is
    // dropped, not retried. The order is fixed by the arguments, not by who waited longest. Both
    // may start, since members of a pair do not block each other.
    auto issueWaiting = [this](AdType first, AdType second) {
        if (TakeFromList(methodstobeloaded, first)) LoadAd(first);
        if (TakeFromList(methodstobeloaded, second)) LoadAd(second);
    };
    switch (result) {
        case AdType::STATIC:
            if (firstLoadPhase) LoadAd(AdType::INTERSTITIAL);
            else if (!isInterstitialAdBeingRequested) issueWaiting(AdType::REWARDED, AdType::REWARDED_INTERSTITIAL);
            break;
        case AdType::INTERSTITIAL:
            if (!firstLoadPhase && !isStaticAdBeingRequested)
                issueWaiting(AdType::REWARDED, AdType::REWARDED_INTERSTITIAL);
            break;
        case AdType::REWARDED:
            // In the normal phase the last of the pair to finish releases the others. With both
            // rewarded formats loading and STATIC and INTERSTITIAL waiting, the first result
            // issues nothing; the second finds its partner's flag clear and requests static, then
            // interstitial.
            if (firstLoadPhase) LoadAd(AdType::STATIC);
            else if (!isRewardedInterstitialAdBeingRequested) issueWaiting(AdType::STATIC, AdType::INTERSTITIAL);
            break;
        case AdType::REWARDED_INTERSTITIAL:
            if (firstLoadPhase) isFirstAdsFlowdone = canShowAds = true;
            else if (!isRewardedAdBeingRequested) issueWaiting(AdType::STATIC, AdType::INTERSTITIAL);
            break;
        case AdType::OPEN_AD: break;
    }
}

// Finishes an interstitial load without an ad: both arguments are ignored and interstitialAd is
// left alone. Passing false makes ChainStep act as in the normal phase, whatever the real phase
// is.
void AdController::Callback_InterstitialAdLoaded(const void*, const void*) {
    Log::Info("(------ INTERSTITIAL AD LOADED ------");
    isInterstitialLoaded = true;
    isInterstitialAdBeingRequested = false;
    VideoAdLoaded();
    ChainStep(AdType::INTERSTITIAL, false);
}

void AdController::RegisterEventHandlersStaticAd(const std::shared_ptr<engine::ads::InterstitialAd>& ad) {
    // The handler is stored in the ad's own event, so a shared pointer here would make the ad keep
    // itself alive. The lock gives null once the ad is gone, and OnStaticAdPaid then receives
    // null.
    std::weak_ptr<engine::ads::InterstitialAd> paying = ad;
    ad->onAdPaid.Add(Handoff<engine::ads::PaidValue>([paying](AdController& c, const engine::ads::PaidValue& v) {
        c.OnStaticAdPaid(paying.lock(), v);
    }));
    ad->onAdImpressionRecorded.Add(Handoff<>([](AdController&) { Log::Info("Static ad recorded an impression."); }));
    ad->onAdClicked.Add(Handoff<>([](AdController&) { Log::Info("Static ad was clicked."); }));
    ad->onAdFullScreenContentOpened.Add(Handoff<>([](AdController& c) { c.OnStaticAdOpened(); }));
    ad->onAdFullScreenContentClosed.Add(Handoff<>([](AdController& c) { c.OnStaticAdClosed(); }));
    ad->onAdFullScreenContentFailed.Add(Handoff<AdError>([](AdController& c, const AdError&) { c.OnStaticAdFailedToShow(); }));
}

void AdController::RegisterEventHandlersInterstitialAd(const std::shared_ptr<engine::ads::InterstitialAd>& ad) {
    std::weak_ptr<engine::ads::InterstitialAd> paying = ad;
    ad->onAdPaid.Add(Handoff<engine::ads::PaidValue>([paying](AdController& c, const engine::ads::PaidValue& v) {
        c.OnInterstitialAdPaid(paying.lock(), v);
    }));
    ad->onAdImpressionRecorded.Add(Handoff<>([](AdController&) { Log::Info("Interstitial ad recorded an impression."); }));
    ad->onAdClicked.Add(Handoff<>([](AdController&) { Log::Info("Interstitial ad was clicked."); }));
    ad->onAdFullScreenContentOpened.Add(Handoff<>([](AdController& c) { c.OnInterstitialAdOpened(); }));
    ad->onAdFullScreenContentClosed.Add(Handoff<>([](AdController& c) { c.OnInterstitialAdClosed(); }));
    // The error's details are dropped here; the controller learns only that the show failed, not
    // which ad or why.
    ad->onAdFullScreenContentFailed.Add(
        Handoff<AdError>([](AdController& c, const AdError&) { c.OnInterstitialAdFailedToShow(); }));
}

}  // namespace kit
