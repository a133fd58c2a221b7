#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"

// The rewarded flow: the entries start the reward counter (or ask for confirmation first), the
// counter's end picks one of the two rewarded formats, and after the shown ad closes the reward
// decision tells the listeners whether the reward was earned. No ad to show ends in the
// no-rewarded-ad path: a rewarded cross-promotion when one can open, otherwise "NO_REWARD" and a
// notice dialog.
//
// Threads: the SDK's ad events and reward callbacks are handed to the main thread in the order
// they came (Handoff), so the decision reads what the reward callback wrote without a race, and
// every event of the flow is raised on the main thread. Each shown ad carries its own record
// (RewardedShow): a duplicate close or a reward that comes after the decision cannot give a
// second reward or count for the next ad.

namespace kit {
using engine::Log;
using engine::ads::FullScreenAd;
using engine::ads::PaidValue;
using engine::ads::Reward;

namespace {

bool SameAd(const std::weak_ptr<FullScreenAd>& a, const std::weak_ptr<FullScreenAd>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// The amount as the shortest text that reads back as the same number ("50", "2.5").
std::string DecimalText(double amount) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, amount).ptr;
    return std::string(buffer, end);
}

bool IsRewarded(AdController::AdType format) { return format == AdController::AdType::REWARDED; }

}  // namespace

// ---- entries ----

void AdController::ShowRewardedAd() {
    RewardedAdTypeToShow = "Rewarded";
    StartRewardCounter(&AdController::RequestAndLoadRewardedAd);
}

void AdController::StartRewardCounter(void (AdController::*request)()) {
    if (!AdConstants::isInternetReachable()) {
        StartCoroutine(ShowDialogue(internetNotAvailable));
        return;
    }
    (this->*request)();
    if (engine::GameObject* counter = RewardAdsCounter.Get()) {
        counter->SetActive(true);
        return;
    }
    // Without the counter nothing would ever pick the ad: pick now rather than leave the caller
    // waiting for an outcome that never comes.
    Log::Error("AdController: RewardAdsCounter is not set; choosing the rewarded ad without the counter.");
    CheckWhichAdToShow();
}

void AdController::ShowRewardedInterstitialAd() {
    RewardedAdTypeToShow = "RewardedInterstitial";
    ShowRewardedInterstitialAdFunc();
}

void AdController::ShowRewardedInterstitialAdFunc() {
    RewardedAdTypeToShow = "RewardedInterstitial";
    StartRewardCounter(&AdController::RequestAndLoadRewardedInterstitialAd);
}

void AdController::ShowRewardedAdWithOrWithoutConfirmatation(bool state) {
    if (state) {
        if (engine::GameObject* panel = RewardConfirmationPanel.Get()) {
            panel->SetActive(true);
            return;
        }
        Log::Error("AdController: RewardConfirmationPanel is not set; going on as if it was accepted.");
    }
    if (canShowAds && AdConstants::GetInternetStatus() && AdConstants::showRewardedInterstitialAd)
        ShowRewardedInterstitialAd();
    else if (AdConstants::showRewardedInterstitialAd) showNoRewardedAdDialog();
    else if (AdConstants::showRewardedAd) ShowAd(AdType::REWARDED);
    else showNoRewardedAdDialog();
}

void AdController::ShowRewarded() {
    if (AdConstants::GetInternetStatus()) ShowRewardedAd();
    else showNoRewardedAdDialog();
}

void AdController::ShowRewardedInterstitial() {
    if (AdConstants::GetInternetStatus()) ShowRewardedInterstitialAd();
    else showNoRewardedAdDialog();
}

// ---- the choice at the counter's end ----

bool AdController::IsRewardedAdAvailable() const { return rewardedAd && rewardedAd->CanShowAd(); }

// The asked format when it is ready, unless it opened last and the other one is ready too: then
// the other, so that with both ready the two alternate.
void AdController::CheckWhichAdToShow() {
    const bool rewardedReady = IsRewardedAdAvailable();
    const bool interstitialHeld = rewardedInterstitialAd != nullptr;
    const RewardedAdsShowState previous = AdConstants::previousRewardedAdShown;
    std::optional<AdType> show;
    if (RewardedAdTypeToShow == "Rewarded") {
        if (rewardedReady && (!interstitialHeld || previous != RewardedAdsShowState::Rewarded))
            show = AdType::REWARDED;
        else if (interstitialHeld) show = AdType::REWARDED_INTERSTITIAL;
    } else if (RewardedAdTypeToShow == "RewardedInterstitial") {
        if (interstitialHeld && (!rewardedReady || previous != RewardedAdsShowState::RewardedInterstitial))
            show = AdType::REWARDED_INTERSTITIAL;
        else if (rewardedReady) show = AdType::REWARDED;
    } else {
        return;  // the counter ended without an entry
    }
    if (show) {
        ShowRewardedFormat(*show);
        return;
    }
    AdConstants::previousRewardedAdShown = RewardedAdsShowState::None;
    showNoRewardedAdDialog();
}

void AdController::ShowRewardedAdAfterCounter() { ShowRewardedFormat(AdType::REWARDED); }

void AdController::ShowRewardedFormat(AdType format) {
    const bool rewarded = IsRewarded(format);
    if (rewarded) isRewardedAdBeingRequested = false;
    else isRewardedInterstitialAdBeingRequested = false;
    std::shared_ptr<FullScreenAd> ad = rewarded ? std::shared_ptr<FullScreenAd>(rewardedAd)
                                                : std::shared_ptr<FullScreenAd>(rewardedInterstitialAd);
    if (!ad) {
        Log::Warning(std::string("AdController: no ") + (rewarded ? "rewarded" : "rewarded interstitial") +
                     " ad is held to show.");
        showNoRewardedAdDialog();
        return;
    }
    AdConstants::IsAdWasShowing = true;
    auto show = std::make_shared<RewardedShow>();
    show->format = format;
    show->ad = ad;
    rewardedShows.push_back(show);
    auto onReward = Handoff<Reward>([show](AdController& c, const Reward& reward) { c.OnRewardEarned(show, reward); });
    if (rewarded) rewardedAd->Show(std::move(onReward));
    else rewardedInterstitialAd->Show(std::move(onReward));
}

void AdController::OnRewardEarned(const std::shared_ptr<RewardedShow>& show, const Reward& reward) {
    if (IsRewarded(show->format)) {
        if (showLogs) Log::Info("------ WATCHED REWARDED AD ------");
    } else {
        Log::Info("Rewarded interstitial ad rewarded : " + DecimalText(reward.amount));
        if (showLogs) Log::Info("------ WATCHED REWARDED INTERSTITIAL AD ------");
    }
    if (show->decided) {
        Log::Warning("AdController: the reward came after the ad's reward decision; it is not given.");
        return;
    }
    show->earned = true;
    AdConstants::sawRewarded = true;
}

// ---- the SDK's events of both formats ----

void AdController::RegisterEventHandlersRewardedAd(const std::shared_ptr<engine::ads::RewardedAd>& ad) {
    RegisterRewardedFormatHandlers(AdType::REWARDED, ad);
}

void AdController::RegisterEventHandlersRewardedInterstitial(
    const std::shared_ptr<engine::ads::RewardedInterstitialAd>& ad) {
    RegisterRewardedFormatHandlers(AdType::REWARDED_INTERSTITIAL, ad);
}

void AdController::RegisterRewardedFormatHandlers(AdType format, const std::shared_ptr<FullScreenAd>& ad) {
    std::weak_ptr<FullScreenAd> which = ad;
    ad->onAdPaid.Add(Handoff<PaidValue>([format, which](AdController& c, const PaidValue& value) {
        const bool rewarded = IsRewarded(format);
        if (!rewarded)
            Log::Info("Rewarded interstitial ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
        if (!c.sendAdPaidEvents) return;
        Log::Info(rewarded ? "(------ PAID EVENT REWARDED AD ------" : "(------ PAID EVENT REWARDED INTERSTITIAL AD ------");
        // The paying ad's own response information: the slot may already hold another ad.
        std::shared_ptr<FullScreenAd> paying = which.lock();
        ReportPaid(rewarded ? "REWARDED" : "REWARDED_INTERSTITIAL", paying ? paying->GetResponseInfo() : nullptr, value);
    }));
    const bool rewarded = IsRewarded(format);
    ad->onAdImpressionRecorded.Add(Handoff<>([rewarded](AdController&) {
        Log::Info(rewarded ? "Rewarded ad recorded an impression." : "Rewarded interstitial ad recorded an impression.");
    }));
    ad->onAdClicked.Add(Handoff<>([rewarded](AdController&) {
        Log::Info(rewarded ? "Rewarded ad was clicked." : "Rewarded interstitial ad was clicked.");
    }));
    ad->onAdFullScreenContentOpened.Add(Handoff<>([rewarded](AdController& c) {
        if (rewarded) c.OnRewardedAdOpened();
        else c.OnRewardedInterstitialAdOpened();
    }));
    ad->onAdFullScreenContentClosed.Add(
        Handoff<>([format, which](AdController& c) { c.OnRewardedFormatClosed(format, which); }));
    ad->onAdFullScreenContentFailed.Add(Handoff<engine::ads::AdError>(
        [format, which](AdController& c, const engine::ads::AdError&) { c.OnRewardedFormatFailedToShow(format, which); }));
}

void AdController::OnRewardedAdOpened() {
    Log::Info("(------ SHOWING REWARDED AD ------");
    ReportAdShown("REWARDED");
    // Without a rewarded-interstitial unit there is nothing to alternate with.
    if (!ANDROID_Rewarded_Interstitial.empty()) AdConstants::previousRewardedAdShown = RewardedAdsShowState::Rewarded;
    RewardedAdShowing();
    isRewardedAdBeingRequested = false;
}

void AdController::OnRewardedInterstitialAdOpened() {
    Log::Info("(------ SHOWING REWARDED INTERSTITIAL AD ------");
    ReportAdShown("REWARDED_INTERSTITIAL");
    AdConstants::previousRewardedAdShown = RewardedAdsShowState::RewardedInterstitial;
    RewardedInterstitialAdShowing();
    isRewardedInterstitialAdBeingRequested = false;
}

std::shared_ptr<AdController::RewardedShow> AdController::TakeRewardedShow(const std::weak_ptr<FullScreenAd>& ad) {
    for (auto it = rewardedShows.begin(); it != rewardedShows.end(); ++it) {
        if (!SameAd((*it)->ad, ad)) continue;
        std::shared_ptr<RewardedShow> show = *it;
        rewardedShows.erase(it);
        return show;
    }
    return nullptr;
}

void AdController::OnRewardedFormatClosed(AdType format, const std::weak_ptr<FullScreenAd>& ad) {
    const bool rewarded = IsRewarded(format);
    Log::Info(rewarded ? "(------ CLOSED REWARDED AD ------" : "(------ CLOSED REWARDED INTERSTITIAL AD ------");
    std::shared_ptr<RewardedShow> show = TakeRewardedShow(ad);
    if (rewarded) {
        isRewardedAdBeingRequested = false;  // the ad stays held; no new load starts here
    } else {
        isRewardedInterstitialAdBeingRequested = false;
        AdConstants::IsAdWasShowing = true;
        // Dropped, not destroyed; only this ad, never one loaded since.
        if (SameAd(rewardedInterstitialAd, ad)) rewardedInterstitialAd.reset();
    }
    if (!show) {
        Log::Warning(std::string("AdController: the ") + (rewarded ? "rewarded" : "rewarded interstitial") +
                     " ad closed again or was never shown here; no second reward decision.");
        return;
    }
    StartRewardDecision(std::move(show));
}

void AdController::OnRewardedFormatFailedToShow(AdType format, const std::weak_ptr<FullScreenAd>& ad) {
    const bool rewarded = IsRewarded(format);
    Log::Info(rewarded ? "(------ SHOWING FAILED REWARDED AD ------"
                       : "(------ SHOWING FAILED REWARDED INTERSTITIAL AD ------");
    std::shared_ptr<RewardedShow> show = TakeRewardedShow(ad);
    if (show) {
        show->decided = true;  // no reward decision: the no-rewarded-ad path instead
        NoRewardedAdAvailable();
    } else {
        Log::Warning("AdController: a show failure of an ad that is not being shown; ignored.");
    }
    if (rewarded) {
        if (show) RewardedAdShowingFailed();
        isRewardedAdBeingRequested = false;
    } else {
        if (show) RewardedInterstitialAdShowingFailed();
        if (SameAd(rewardedInterstitialAd, ad)) rewardedInterstitialAd.reset();
        isRewardedInterstitialAdBeingRequested = false;
    }
}

// ---- the reward decision ----

// One decision waits at a time: a second ad closing while the first still waits decides the
// first at once.
void AdController::StartRewardDecision(std::shared_ptr<RewardedShow> show) {
    if (rewardAwaitingDecision) MakeRewardDecision();
    rewardAwaitingDecision = std::move(show);
    // PerFrame and OnResume decide at their own moment once the wait has set the closed flag;
    // OnGaveReward, which no check acts on, decides at the end of the wait.
    rewardDecisionWait =
        StartCoroutine(rewardMethod == RewardsMethod::OnGaveReward ? DecideForReward() : GaveRewardWithDelay());
}

engine::Routine AdController::DecideForReward() {
    co_await engine::WaitForSecondsRealtime{delayForGaveReward};
    rewardDecisionWait = {};
    MakeRewardDecision();
}

engine::Routine AdController::GaveRewardWithDelay() {
    co_await engine::WaitForSecondsRealtime{delayForGaveReward};
    rewardDecisionWait = {};
    AdConstants::isRewardedAdClosed = true;
}

void AdController::MakeRewardDecision() {
    if (rewardDecisionWait) {
        StopCoroutine(rewardDecisionWait);
        rewardDecisionWait = {};
    }
    AdConstants::isRewardedAdClosed = false;
    std::shared_ptr<RewardedShow> show = std::exchange(rewardAwaitingDecision, nullptr);
    if (!show || show->decided) return;
    show->decided = true;
    if (show->earned) GaveReward();
    else CancelRewardedAd();
    AdConstants::sawRewarded = false;
}

void AdController::Update() {
    if (rewardMethod == RewardsMethod::PerFrame && AdConstants::isRewardedAdClosed) MakeRewardDecision();
}

void AdController::ResumeRewardCheck() {
    if (rewardMethod != RewardsMethod::OnResume || !AdConstants::isRewardedAdClosed) return;
    AdConstants::isRewardedAdClosed = false;
    if (rewardDecisionWait) StopCoroutine(rewardDecisionWait);
    rewardDecisionWait = StartCoroutine(DecideForReward());
}

// ---- no rewarded ad ----

void AdController::showNoRewardedAdDialog() {
    if (noRewardWait) StopCoroutine(noRewardWait);
    noRewardWait = StartCoroutine(NoRewardedAdRoutine());
}

engine::Routine AdController::NoRewardedAdRoutine() {
    co_await engine::WaitForSecondsRealtime{delayForNoReward};
    noRewardWait = {};
    NoRewardedAdAvailable();
}

void AdController::NoRewardedAdAvailable() {
    if (CanShowCrossPromotions()) {
        ShowCrossPromo(true);
        return;
    }
    ReportAdShown("NO_REWARD");
    if (showLogs) Log::Info("------ NO REWARDED AD AVAILABLE -------");
    NoReward();
}

void AdController::RewardedAdNotAvailable() {
    if (AdConstants::isInternetReachable()) {
        Log::Info("Ad Not Available");
        StartCoroutine(ShowDialogue(rewardedAdNotAvailable));
    } else {
        Log::Info("Internet Not Available");
        StartCoroutine(ShowDialogue(internetNotAvailable));
    }
}

engine::Routine AdController::ShowDialogue(std::string dialogue) {
    if (dialogue.empty()) {
        Log::Error("AdController: a notice dialog template is not set.");
        co_return;
    }
    engine::Ref<engine::GameObject> shown(engine::Resources::Instantiate(dialogue));
    if (!shown) co_return;  // the missing template is logged where it was looked for
    co_await engine::WaitForSeconds{10};
    if (engine::GameObject* dialog = shown.Get()) engine::Destroy(dialog);
}

}  // namespace kit
