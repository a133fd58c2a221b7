/*
 * Takes the rewarded flow of an AdController from its entries to its outcome: a reward, a
 * cancelled ad or no ad to show, counted by Outcomes through three static events. An entry stores
 * the asked format in RewardedAdTypeToShow, requests an ad and starts the counter panel; at the
 * counter's end CheckWhichAdToShow picks the ad. Many tests call that method directly, after
 * Rewards has set the ad's timing and Hold has filled the slots. Once an ad closes, the decision
 * waits delayForGaveReward real seconds, so a reward that comes slightly after the close still
 * counts. The last tests repeat that race with the SDK on its own thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/CrossPromoManager.h"
#include "kit/CrossPromotionDialog.h"
#include "kit/KitServices.h"
#include "tests/kit/AdControllerFixture.h"
#include "tests/kit/AnalyticsTestSupport.h"

namespace {

using kit::AdConstants;
using kit::AdController;
using kit::RewardedAdsShowState;
using AdType = kit::AdController::AdType;
using RewardsMethod = kit::AdController::RewardsMethod;
using engine::ads::AdFormat;

// What the flow told its listeners.
struct Outcomes {
    int gave = 0, cancelled = 0, noReward = 0;
    // Just the addresses matter: each of the three listeners needs an owner key of its own, and
    // the values are not read.
    int keys[3] = {};
    void Listen() {
        AdController::gaveRewardMethod.Add({[this] { ++gave; }, &keys[0]});
        AdController::cancelRewardedAdMethod.Add({[this] { ++cancelled; }, &keys[1]});
        AdController::noRewardedVideoMethod.Add({[this] { ++noReward; }, &keys[2]});
    }
    // Clears the counts but leaves the listeners in place, so a table test can begin its next row
    // without registering again.
    void Reset() { gave = cancelled = noReward = 0; }
};

class RewardedTest : public kittest::AdControllerFixture {
protected:
    // A controller in the normal phase with its reward counter, confirmation panel (both plain
    // panels the test ends by hand) and notice templates set.
    kittest::TestAdController& Controller() {
        auto& c = AddController();
        c.isFirstAdsFlowdone = true;
        // Opens the gate by hand; otherwise a test would depend on a rewarded result or on the end
        // of the first-load phase to open it.
        c.canShowAds = true;
        c.RewardAdsCounter = Panel(c, "RewardAdsCounter");
        c.RewardConfirmationPanel = Panel(c, "RewardConfirmationPanel");
        // Template names; NoticeUp later looks for a notice in the scene under the same name.
        c.internetNotAvailable = "InternetNotAvailable";
        c.rewardedAdNotAvailable = "RewardedAdNotAvailable";
        outcomes.Listen();
        return c;
    }
    static engine::GameObject* Panel(AdController& c, const std::string& name) {
        engine::GameObject* panel = engine::GameObject::Create(name);
        panel->GetTransform().SetParent(&c.GetTransform());
        // Starts inactive, because the tests read ActiveSelf to learn whether the flow has opened
        // the panel.
        panel->SetActive(false);
        return panel;
    }
    // Fresh ads of the formats asked for; the other slot emptied.
    void Hold(kittest::TestAdController& c, bool rewarded, bool rewardedInterstitial) {
        // Both slots are emptied first, so an ad left by an earlier row cannot pass for a new one
        // or offer the choice a second format.
        c.rewardedAd.reset();
        c.rewardedInterstitialAd.reset();
        if (rewarded) c.RequestAndLoadRewardedAd();
        if (rewardedInterstitial) c.RequestAndLoadRewardedInterstitialAd();
        // One run serves both loads: the two formats belong to the same pair, so neither waits for
        // the other.
        Run(0.6);
        ASSERT_EQ(c.rewardedAd != nullptr, rewarded);
        ASSERT_EQ(c.rewardedInterstitialAd != nullptr, rewardedInterstitial);
    }
    // Both times count from the opening of the ad. A negative displaySeconds keeps it open until
    // the user closes it, and a rate of 0 withholds the reward.
    void Rewards(AdFormat format, double displaySeconds, double afterSeconds, double rate = 1) {
        Configure(format, [&](engine::ads::AdsSdkConfig::Format& f) {
            f.displaySeconds = displaySeconds;
            f.reward.afterSeconds = afterSeconds;
            f.reward.rate = rate;
        });
    }
    // Counts calls to the SDK, not openings: a show that then fails is counted too.
    std::size_t Shows(AdType format) const {
        return SdkCount(format == AdType::REWARDED ? "RewardedAd.Show" : "RewardedInterstitialAd.Show");
    }
    // Notice dialogs now in the scene, by template name.
    bool NoticeUp(const std::string& name) { return runtime->Find(name) != nullptr; }

    Outcomes outcomes;
};

// ---- the reward decision ----

TEST_F(RewardedTest, TheRewardIsGivenOncePerEarnedAdWhicheverComesFirstCloseOrReward) {
    struct Case {
        const char* name;
        double displaySeconds;  // negative: until the user's close control
        double rewardAfter;     // after the ad opens
        double userClosesAt;    // after the show; negative: never
        int gave, cancelled;
    };
    // The rows lie on both sides of the default wait. With the close at 1 s, a reward at 1.1 s is
    // 0.1 s late and still counts, while one at 1.5 s finds the decision already made.
    const std::vector<Case> cases = {
        {"reward, then the ad closes", 1, 0.5, -1, 1, 0},
        {"the ad closes, the reward 0.1 s later", 1, 1.1, -1, 1, 0},
        {"the ad closes, the reward 0.5 s later: too late", 1, 1.5, -1, 0, 1},
        {"the user closes it before the reward time", -1, 0.5, 0.3, 0, 1},
        {"the user closes it after the reward", -1, 0.5, 0.8, 1, 0},
    };
    auto& c = Controller();
    // One controller serves both formats and their rows, so a flag left over from one ad would
    // show up as a wrong outcome for the next.
    for (AdType format : {AdType::REWARDED, AdType::REWARDED_INTERSTITIAL}) {
        const bool rewarded = format == AdType::REWARDED;
        const AdFormat sdkFormat = rewarded ? AdFormat::Rewarded : AdFormat::RewardedInterstitial;
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(rewarded ? "rewarded: " : "rewarded interstitial: ") + k.name);
            outcomes.Reset();
            Rewards(sdkFormat, k.displaySeconds, k.rewardAfter);
            // Just the format under test is held, so the choice cannot alternate to the other one.
            Hold(c, rewarded, !rewarded);
            c.RewardedAdTypeToShow = rewarded ? "Rewarded" : "RewardedInterstitial";
            c.CheckWhichAdToShow();
            // These rows stay open until the close below. With the reward due at 0.5 s, a close at
            // 0.3 s comes before it and one at 0.8 s after it.
            if (k.userClosesAt >= 0) {
                Run(k.userClosesAt);
                ASSERT_TRUE(sdk->CloseAdOnScreen());
            }
            // Covers the close, the wait and the latest reward, which is due 1.5 s after the
            // opening.
            Run(3);
            EXPECT_EQ(outcomes.gave, k.gave);
            EXPECT_EQ(outcomes.cancelled, k.cancelled);
            EXPECT_FALSE(AdConstants::sawRewarded) << "a late reward is not kept for a later ad";

            // The next ad of the format is closed without its reward: whatever came for the ad
            // before, it must not be rewarded.
            outcomes.Reset();
            Rewards(sdkFormat, 1, 0.5, 0);
            Hold(c, rewarded, !rewarded);
            c.CheckWhichAdToShow();
            Run(2);
            EXPECT_EQ(outcomes.gave, 0);
            EXPECT_EQ(outcomes.cancelled, 1);
        }
    }
    // Checked once at the end because the log is not cleared between rows; a row with the reward
    // 0.5 s late is enough to write it.
    EXPECT_TRUE(log->ContainsPart("the reward came after the ad's reward decision"));
}

TEST_F(RewardedTest, AnAdThatClosesTwiceIsDecidedOnce) {
    auto& c = Controller();
    Rewards(AdFormat::Rewarded, 1, 0.5);
    Hold(c, true, false);
    c.RewardedAdTypeToShow = "Rewarded";
    c.CheckWhichAdToShow();
    Run(1.1);  // rewarded and closed; the decision waits
    // The rewarded slot keeps its ad after the close, unlike the rewarded interstitial's, so the
    // event can be raised through it again.
    c.rewardedAd->onAdFullScreenContentClosed.Raise();  // within the wait
    Run(1);
    c.rewardedAd->onAdFullScreenContentClosed.Raise();  // after the decision
    Run(1);
    EXPECT_EQ(outcomes.gave, 1);
    EXPECT_EQ(outcomes.cancelled, 0);
    // The SDK's own close and the two raised by hand are each logged, but the first alone leads to
    // a decision.
    EXPECT_EQ(log->CountPart("(------ CLOSED REWARDED AD ------"), 3);
    EXPECT_TRUE(log->ContainsPart("no second reward decision"));
}

TEST_F(RewardedTest, TheDecisionWaitsRealSecondsByTheRewardMethod) {
    struct Case {
        RewardsMethod method;
        double decidedAfterClose;  // real seconds, with delayForGaveReward 1
        bool needsFocus;
    };
    const std::vector<Case> cases = {
        {RewardsMethod::OnGaveReward, 1.0, false},
        {RewardsMethod::PerFrame, 1.0, false},
        {RewardsMethod::OnResume, 2.0, true},  // the flag after 1 s; focus then starts another wait
    };
    auto& c = Controller();
    c.delayForGaveReward = 1;
    // The ad closes at 1 s and the wait ends at 2 s at the earliest, so the reward at 1.8 s is
    // there in time for each of the three methods.
    Rewards(AdFormat::Rewarded, 1, 1.8);  // the reward comes 0.8 s after the close
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.method));
        outcomes.Reset();
        c.rewardMethod = k.method;
        Hold(c, true, false);
        c.RewardedAdTypeToShow = "Rewarded";
        c.CheckWhichAdToShow();
        runtime->timeScale = 0;  // real seconds: a paused game does not hold the decision
        Run(1.1);                // shown and closed
        // Read up to 0.1 s after the close itself, as the run is 1.1 s and the display 1 s; the
        // tolerance of the comparison below has to take that in.
        const double closedAt = runtime->realTime;
        ASSERT_TRUE(log->Contains("(------ CLOSED REWARDED AD ------"));
        const double step = runtime->Options().fixedStep;
        // Gives up after 4 real seconds, twice the longest wait expected, so that a decision that
        // is missing fails the test and does not hang it.
        while (outcomes.gave == 0 && runtime->realTime - closedAt < 4) {
            // Focus is reported once the first wait has raised the flag. The call takes the flag
            // down and starts the second wait, which gives 1 s + 1 s = 2 s.
            if (k.needsFocus && AdConstants::isRewardedAdClosed) c.OnApplicationFocus(true);
            Run(step);
        }
        runtime->timeScale = 1;
        EXPECT_EQ(outcomes.gave, 1);
        EXPECT_NEAR(runtime->realTime - closedAt, k.decidedAfterClose, 0.1);
        // More time after the decision, so that a second one, whether reward or cancel, would push
        // the sum above 1.
        Run(2);
        EXPECT_EQ(outcomes.gave + outcomes.cancelled, 1);
        log->Clear();
    }
}

TEST_F(RewardedTest, OnResumeWaitsForTheAppToComeBack) {
    auto& c = Controller();
    c.rewardMethod = RewardsMethod::OnResume;
    Rewards(AdFormat::Rewarded, 1, 0.5);
    Hold(c, true, false);
    c.RewardedAdTypeToShow = "Rewarded";
    c.CheckWhichAdToShow();
    // Far longer than the waits involved, so it is the missing focus that holds the decision back.
    Run(5);
    EXPECT_EQ(outcomes.gave + outcomes.cancelled, 0) << "no focus regained yet";
    EXPECT_TRUE(AdConstants::isRewardedAdClosed);
    c.OnApplicationFocus(false);
    c.OnApplicationFocus(true);
    // The flag goes down at once while the decision itself still waits; the run of 0.5 s below
    // covers the default delay.
    EXPECT_FALSE(AdConstants::isRewardedAdClosed);
    Run(0.5);
    EXPECT_EQ(outcomes.gave, 1);
}

// ---- the choice between the two formats ----

TEST_F(RewardedTest, TheCounterEndShowsTheAskedFormatOrAlternates) {
    struct Case {
        const char* name;
        const char* asked;
        bool rewardedHeld, interstitialHeld;
        RewardedAdsShowState previous;
        const char* shown;  // "R", "RI", "none" (the no-ad start), "" (nothing at all)
    };
    // With both ads held, the asked format is shown unless it was also the last one opened; then
    // the other takes its turn. With one held, that one is shown whatever was asked. An empty name
    // shows nothing even though both are ready.
    const std::vector<Case> cases = {
        {"both ready, rewarded asked, rewarded opened last", "Rewarded", true, true, RewardedAdsShowState::Rewarded, "RI"},
        {"both ready, rewarded asked, nothing opened yet", "Rewarded", true, true, RewardedAdsShowState::None, "R"},
        {"both ready, rewarded asked, interstitial opened last", "Rewarded", true, true,
         RewardedAdsShowState::RewardedInterstitial, "R"},
        {"only the interstitial, rewarded asked", "Rewarded", false, true, RewardedAdsShowState::None, "RI"},
        {"both ready, interstitial asked, interstitial opened last", "RewardedInterstitial", true, true,
         RewardedAdsShowState::RewardedInterstitial, "R"},
        {"both ready, interstitial asked, rewarded opened last", "RewardedInterstitial", true, true,
         RewardedAdsShowState::Rewarded, "RI"},
        {"only the rewarded ad, interstitial asked", "RewardedInterstitial", true, false, RewardedAdsShowState::None, "R"},
        {"nothing held", "Rewarded", false, false, RewardedAdsShowState::Rewarded, "none"},
        {"no entry started the counter", "", true, true, RewardedAdsShowState::None, ""},
    };
    auto& c = Controller();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        outcomes.Reset();
        log->Clear();
        Hold(c, k.rewardedHeld, k.interstitialHeld);
        // A static value that the shows themselves change, so each row sets it after loading and
        // just before the choice.
        AdConstants::previousRewardedAdShown = k.previous;
        c.RewardedAdTypeToShow = k.asked;
        // The SDK's counts run on through the rows, so a show is recognised by growth since this
        // point.
        const auto rewardedShows = Shows(AdType::REWARDED), interstitialShows = Shows(AdType::REWARDED_INTERSTITIAL);
        c.CheckWhichAdToShow();
        Run(1.5);  // shown, closed and decided, or the no-ad path run
        // Turns what happened into the table's code. The empty string is left when neither format
        // was shown and no missing reward was reported.
        const std::string shown = Shows(AdType::REWARDED) > rewardedShows                   ? "R"
                                  : Shows(AdType::REWARDED_INTERSTITIAL) > interstitialShows ? "RI"
                                  : outcomes.noReward > 0                                   ? "none"
                                                                                            : "";
        EXPECT_EQ(shown, k.shown);
        if (shown == "R") {
            EXPECT_EQ(AdConstants::previousRewardedAdShown, RewardedAdsShowState::Rewarded);
        }
        if (shown == "RI") {
            EXPECT_EQ(AdConstants::previousRewardedAdShown, RewardedAdsShowState::RewardedInterstitial);
            EXPECT_EQ(c.rewardedInterstitialAd, nullptr) << "dropped once it closed";
        }
        if (shown == "none") {
            // The row began with Rewarded on record. The no-ad start resets it, so the next
            // request gets the format it asks for if that one is ready.
            EXPECT_EQ(AdConstants::previousRewardedAdShown, RewardedAdsShowState::None);
        }
        if (shown.empty()) {
            EXPECT_FALSE(log->Contains("------ NO REWARDED AD AVAILABLE -------"));
        }
    }
}

TEST_F(RewardedTest, WithoutARewardedInterstitialUnitTheRewardedOpeningIsNotRecorded) {
    auto& c = Controller();
    Hold(c, true, false);
    // Cleared after loading: the rewarded ad is ready, but the format it would alternate with no
    // longer has a unit.
    c.ANDROID_Rewarded_Interstitial.clear();
    AdConstants::previousRewardedAdShown = RewardedAdsShowState::RewardedInterstitial;
    c.RewardedAdTypeToShow = "Rewarded";
    c.CheckWhichAdToShow();
    Run(0.2);
    EXPECT_TRUE(log->Contains("(------ SHOWING REWARDED AD ------"));
    // Still the value set by the test: without a second unit there is nothing to alternate with,
    // and the opening leaves the record alone.
    EXPECT_EQ(AdConstants::previousRewardedAdShown, RewardedAdsShowState::RewardedInterstitial);
}

// ---- entries, counter, confirmation ----

TEST_F(RewardedTest, TheEntriesRequestAFreshAdAndStartTheCounter) {
    auto& c = Controller();
    Hold(c, true, false);
    // Sharing ownership keeps the old ad alive, so its address cannot be reused by a newer one and
    // spoil the comparison below.
    const auto held = c.rewardedAd;
    c.ShowRewardedAd();
    EXPECT_EQ(c.RewardedAdTypeToShow, "Rewarded");
    EXPECT_TRUE(c.RewardAdsCounter->ActiveSelf());
    // One load from Hold and one from the entry, which asks for a new ad even though one was
    // ready.
    EXPECT_EQ(LoadedUnits("RewardedAd").size(), 2u);
    EXPECT_NE(c.rewardedAd, held) << "the held ad was released for the new request";
    EXPECT_EQ(SdkCount("RewardedAd.Show"), 0u) << "nothing is shown before the counter ends";

    // The rewarded load is still in flight, yet this request goes out at once, as formats of the
    // same pair do not wait for each other.
    c.ShowRewardedInterstitialAd();
    EXPECT_EQ(c.RewardedAdTypeToShow, "RewardedInterstitial");
    EXPECT_EQ(LoadedUnits("RewardedInterstitialAd"), std::vector<std::string>{"unit/rewarded-interstitial"});
}

TEST_F(RewardedTest, TheConfirmationEntry) {
    struct Case {
        const char* name;
        bool state, canShowAds, internet, rewardedSwitch, interstitialSwitch;
        const char* outcome;  // "panel", "interstitial" (its request and counter), "rewarded", "no ad"
    };
    // The first row has its gates closed and still gets the panel, so confirmation is settled
    // before anything else. Once accepted, being offline or having canShowAds false means no ad,
    // whatever the switches say. With both switches on, the interstitial is preferred.
    const std::vector<Case> cases = {
        {"asked with confirmation", true, false, false, false, false, "panel"},
        {"accepted, all open", false, true, true, true, true, "interstitial"},
        {"accepted, interstitial switch on but offline", false, true, false, true, true, "no ad"},
        {"accepted before the ads gate opens", false, false, true, true, true, "no ad"},
        {"accepted, only the rewarded switch", false, true, true, true, false, "rewarded"},
        {"accepted, both switches off", false, true, true, false, false, "no ad"},
    };
    auto& c = Controller();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        outcomes.Reset();
        // The outcome is read from the panels and RewardedAdTypeToShow, which the rows share, so
        // each row has to start with them cleared.
        c.RewardConfirmationPanel->SetActive(false);
        c.RewardAdsCounter->SetActive(false);
        c.RewardedAdTypeToShow.clear();
        c.canShowAds = k.canShowAds;
        AdConstants::isInternetAvaialble = k.internet;
        AdConstants::showRewardedAd = k.rewardedSwitch;
        AdConstants::showRewardedInterstitialAd = k.interstitialSwitch;
        c.ShowRewardedAdWithOrWithoutConfirmatation(k.state);
        // Long enough for the no-reward report, which comes after a short wait and is how the "no
        // ad" rows are recognised.
        Run(0.3);
        std::string outcome = c.RewardConfirmationPanel->ActiveSelf()                ? "panel"
                              : c.RewardedAdTypeToShow == "RewardedInterstitial"     ? "interstitial"
                              : c.RewardedAdTypeToShow == "Rewarded"                 ? "rewarded"
                              : outcomes.noReward == 1                               ? "no ad"
                                                                                     : "nothing";
        EXPECT_EQ(outcome, k.outcome);
        if (outcome == "interstitial" || outcome == "rewarded") {
            EXPECT_TRUE(c.RewardAdsCounter->ActiveSelf());
        }
        // Lets a load started by this row arrive before the next row changes the switches.
        Run(1);
    }
}

// The shipped first scene wires the panels: the confirmation's Watch button, the counter's end,
// the ad and its reward.
TEST_F(RewardedTest, TheShippedPanelsLeadFromTheConfirmationToTheReward) {
    const auto text = engine::Resources::ReadFile(*engine::Resources::Find("scenes/KitStart.json"));
    ASSERT_TRUE(text);
    LoadSceneText(*text, "KitStart");
    auto* c = Get<AdController>("AdController");
    ASSERT_NE(c, nullptr);
    AdController::isInitialized = true;  // the start-up chain is not under test
    c->isFirstAdsFlowdone = true;
    c->canShowAds = true;
    outcomes.Listen();
    Rewards(AdFormat::RewardedInterstitial, 1, 0.5);
    ASSERT_TRUE(c->RewardConfirmationPanel && c->RewardAdsCounter);

    auto button = [&](const std::string& name) {
        // The argument true takes in inactive children, so a button is found whether or not the
        // panel is open.
        for (auto* b : c->RewardConfirmationPanel->GetComponentsInChildren<engine::Button>(true))
            if (b->GetGameObject().Name() == name) return b;
        // The cast gives both returns the same type, which a lambda without a declared return type
        // needs.
        return static_cast<engine::Button*>(nullptr);
    };
    c->ShowAd(AdType::REWARDED_INTERSTITIAL);
    ASSERT_TRUE(c->RewardConfirmationPanel->ActiveSelf());
    button("NoThanksButton")->onClick.Invoke();
    EXPECT_FALSE(c->RewardConfirmationPanel->ActiveSelf());
    // Declining costs no load: the request goes out when the Watch button is pressed, not when the
    // panel opens.
    EXPECT_EQ(SdkCount("RewardedInterstitialAd.Load"), 0u);

    c->ShowAd(AdType::REWARDED_INTERSTITIAL);
    button("WatchButton")->onClick.Invoke();
    EXPECT_FALSE(c->RewardConfirmationPanel->ActiveSelf());
    EXPECT_TRUE(c->RewardAdsCounter->ActiveSelf());
    // The counter is still going at 2.9 s. By 5.5 s it has ended and the ad has been shown for its
    // 1 s, closed and decided.
    Run(2.9);
    EXPECT_EQ(SdkCount("RewardedInterstitialAd.Show"), 0u) << "the counter is still running";
    Run(2.6);
    EXPECT_FALSE(c->RewardAdsCounter->ActiveSelf());
    EXPECT_EQ(SdkCount("RewardedInterstitialAd.Show"), 1u);
    EXPECT_TRUE(log->Contains("Rewarded interstitial ad rewarded : 1"));
    EXPECT_EQ(outcomes.gave, 1);
}

// ---- no rewarded ad ----

TEST_F(RewardedTest, OfflineTheEntryShowsTheNoInternetNoticeAndRequestsNothing) {
    auto& c = Controller();
    device->SetInternetReachability(engine::NetworkReachability::NotReachable);
    c.ShowRewardedAd();
    EXPECT_TRUE(NoticeUp("InternetNotAvailable"));
    EXPECT_FALSE(c.RewardAdsCounter->ActiveSelf());
    EXPECT_EQ(SdkCount("RewardedAd.Load"), 0u);
    runtime->timeScale = 0;  // game seconds: the notice waits while the game is paused
    // With game time at a standstill, 12 s pass without wearing the notice down; after that, 10.1
    // game seconds are enough to end it.
    Run(12);
    EXPECT_TRUE(NoticeUp("InternetNotAvailable"));
    runtime->timeScale = 1;
    Run(10.1);
    EXPECT_FALSE(NoticeUp("InternetNotAvailable"));
}

TEST_F(RewardedTest, NothingToShowReportsNoRewardOnceAndShowsTheNoticeByReachability) {
    struct Case {
        engine::NetworkReachability reachability;
        const char* line;
        const char* notice;
    };
    const std::vector<Case> cases = {
        {engine::NetworkReachability::ReachableViaLocalAreaNetwork, "Ad Not Available", "RewardedAdNotAvailable"},
        {engine::NetworkReachability::NotReachable, "Internet Not Available", "InternetNotAvailable"},
    };
    auto& c = Controller();
    // The no-ad path starts at 0 s and again at 0.2 s. If the second start did not renew the wait,
    // the report would come at 0.6 s. It is due at 0.8 s instead: none at 0.7 s, one at 0.9 s.
    c.delayForNoReward = 0.6f;
    c.GetGameObject().AddComponent<kit::CorvelindAnalysisManager>();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        outcomes.Reset();
        log->Clear();
        device->SetInternetReachability(k.reachability);
        c.showNoRewardedAdDialog();
        Run(0.2);
        c.showNoRewardedAdDialog();  // a second no-ad start within the wait
        Run(0.5);
        EXPECT_EQ(outcomes.noReward, 0) << "the wait starts again";
        Run(0.2);
        EXPECT_EQ(outcomes.noReward, 1);
        // Would bring out a second report if the first start had left a wait of its own behind.
        Run(1);
        EXPECT_EQ(outcomes.noReward, 1);
        EXPECT_TRUE(log->Contains("------ NO REWARDED AD AVAILABLE -------"));
        EXPECT_TRUE(log->Contains(k.line));
        EXPECT_TRUE(NoticeUp(k.notice));
        Run(10.5);
        EXPECT_FALSE(NoticeUp(k.notice));
    }
    const auto texts = kittest::Texts(kittest::Events(engineAnalytics->File()));
    // One event for each of the two rows, although each row started the no-ad path twice.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Ads_Analysis:1.0=NO_REWARD"), 2) << testing::PrintToString(texts);
}

// With cross-promotion possible, no rewarded ad to show opens a rewarded cross-promotion in its
// place: no "NO_REWARD", no notice; its dialog gives the reward when it is closed.
TEST_F(RewardedTest, NoAdToShowOpensARewardedCrossPromotionInstead) {
    auto& c = Controller();
    c.showCrossPromotions = true;
    auto* manager = c.GetGameObject().AddComponent<kit::CrossPromoManager>();
    manager->crossPromos.push_back(engine::Resources::Load<kit::CrossPromoCreater>("Cross Promotions/Cards/GardenMakeover"));
    c.crossPromoManager = manager;
    // A precondition: if this were false, the empty slots would lead to the ordinary no-ad path
    // and the rest would test something else.
    ASSERT_TRUE(c.CanShowCrossPromotions());

    c.RewardedAdTypeToShow = "Rewarded";
    c.CheckWhichAdToShow();  // nothing held
    Run(0.3);
    ASSERT_NE(manager->CPObbject1(), nullptr) << "the cross-promotion dialog is open";
    EXPECT_EQ(outcomes.noReward, 0);
    EXPECT_FALSE(log->Contains("------ NO REWARDED AD AVAILABLE -------"));
    EXPECT_FALSE(NoticeUp("RewardedAdNotAvailable"));
    Run(7);  // the rewarded dialog's close is locked for a while
    auto* dialog = manager->CPObbject1()->GetComponent<kit::CrossPromotionDialog>();
    ASSERT_TRUE(dialog && dialog->btn_Cross && dialog->btn_Cross->IsInteractable());
    dialog->btn_Cross->onClick.Invoke();
    Run(0.1);
    EXPECT_EQ(outcomes.gave, 1);
    EXPECT_EQ(outcomes.cancelled + outcomes.noReward, 0);
}

TEST_F(RewardedTest, AShowThatFailsTakesTheNoRewardPathAtOnce) {
    auto& c = Controller();
    Hold(c, false, true);
    c.rewardedInterstitialAd->Destroy();  // still held, but the SDK can no longer show it
    // key is there for its address alone, as the owner of the listener.
    int failed = 0, key = 0;
    AdController::rewardedInterstitialAdShowingFailedMethod.Add({[&] { ++failed; }, &key});
    c.RewardedAdTypeToShow = "RewardedInterstitial";
    c.CheckWhichAdToShow();
    EXPECT_EQ(SdkCount("RewardedInterstitialAd.Show"), 1u) << "chosen: only its presence is tested";
    Run(0.1);
    EXPECT_TRUE(log->Contains("(------ SHOWING FAILED REWARDED INTERSTITIAL AD ------"));
    EXPECT_EQ(outcomes.noReward, 1) << "without the no-reward wait";
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(c.rewardedInterstitialAd, nullptr);
    Run(1);
    // A show that did not open must not reach a reward decision as well, or one attempt would
    // report two outcomes.
    EXPECT_EQ(outcomes.gave + outcomes.cancelled, 0);
}

TEST_F(RewardedTest, ShowingWithNothingLoadedEndsInTheNoRewardPath) {
    auto& c = Controller();
    // Called without CheckWhichAdToShow, so nothing has looked at the slot beforehand and the
    // method has to cope with an empty one.
    c.ShowRewardedAdAfterCounter();
    Run(0.5);
    EXPECT_EQ(SdkCount("RewardedAd.Show"), 0u);
    EXPECT_EQ(outcomes.noReward, 1);
    EXPECT_TRUE(NoticeUp("RewardedAdNotAvailable"));
}

// ---- SDK events ----

TEST_F(RewardedTest, TheAdsLinesPaidReportsAndAnalytics) {
    auto& c = Controller();
    c.GetGameObject().AddComponent<kit::CorvelindAnalysisManager>();
    c.sendAdPaidEvents = true;
    Rewards(AdFormat::Rewarded, 1, 0.5);
    Rewards(AdFormat::RewardedInterstitial, 1, 0.5);
    Hold(c, true, true);
    // The order matters because the closed rewarded ad stays in its slot. Its opening is on record
    // when the interstitial is asked for, so the choice does not swap the format.
    for (const char* asked : {"Rewarded", "RewardedInterstitial"}) {
        c.RewardedAdTypeToShow = asked;
        c.CheckWhichAdToShow();
        Run(1.5);
    }
    for (const char* line : {"(------ SHOWING REWARDED AD ------", "Rewarded ad recorded an impression.",
                             "(------ PAID EVENT REWARDED AD ------", "------ WATCHED REWARDED AD ------",
                             "(------ CLOSED REWARDED AD ------", "(------ SHOWING REWARDED INTERSTITIAL AD ------",
                             "Rewarded interstitial ad recorded an impression.", "Rewarded interstitial ad paid 4000 USD.",
                             "(------ PAID EVENT REWARDED INTERSTITIAL AD ------", "Rewarded interstitial ad rewarded : 1",
                             "------ WATCHED REWARDED INTERSTITIAL AD ------",
                             "(------ CLOSED REWARDED INTERSTITIAL AD ------"})
        EXPECT_TRUE(log->Contains(line)) << line;
    EXPECT_EQ(outcomes.gave, 2);
    const auto texts = kittest::Texts(kittest::Events(engineAnalytics->File()));
    // Exactly one event per format: a single show must not be reported twice.
    for (const char* text : {"Ads_Analysis:1.0=REWARDED", "Ads_Analysis:1.0=REWARDED_INTERSTITIAL"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << text << testing::PrintToString(texts);

    // Switched off: the rewarded interstitial's paid line stays, no report.
    log->Clear();
    c.sendAdPaidEvents = false;
    Hold(c, false, true);
    // RewardedAdTypeToShow still holds the loop's last value, and with that format alone loaded
    // the choice shows it again although it was also the last one opened.
    c.CheckWhichAdToShow();
    Run(1.5);
    EXPECT_TRUE(log->Contains("Rewarded interstitial ad paid 4000 USD."));
    EXPECT_FALSE(log->ContainsPart("PAID EVENT"));
}

TEST_F(RewardedTest, TheRewardAfterTheControllerIsGoneDoesNothing) {
    auto& c = Controller();
    // The close is due 0.5 s and the reward 1 s after the opening. The controller is destroyed at
    // 0.2 s, so both find it gone.
    Rewards(AdFormat::Rewarded, 0.5, 1);
    Hold(c, true, false);
    c.RewardedAdTypeToShow = "Rewarded";
    c.CheckWhichAdToShow();
    Run(0.2);
    engine::Destroy(&c.GetGameObject());
    Run(2);
    EXPECT_EQ(outcomes.gave + outcomes.cancelled + outcomes.noReward, 0);
    EXPECT_FALSE(log->Contains("(------ CLOSED REWARDED AD ------"));
}

// ---- the SDK on its own thread ----

class RewardedThreadsTest : public RewardedTest {
protected:
    // Switched in the constructor, so the SDK is threaded before a test body adds its controller.
    RewardedThreadsTest() { UseThreadedSdk(); }
    // Lets the SDK's thread deliver what it still holds, and the main thread handle it.
    void Settle() {
        EXPECT_TRUE(sdk->WaitUntilIdle(2));
        // The lambda keeps its own count and first returns true on its 51st call, which gives the
        // main thread frames to handle what the SDK's thread delivered.
        FramesUntil([n = 0]() mutable { return ++n > 50; });
    }
};

TEST_F(RewardedThreadsTest, CloseAndRewardInEitherOrderGiveOneReward) {
    auto& c = Controller();
    // The decision's wait runs on the virtual clock, a frame per millisecond or more of wall
    // time, so four virtual seconds give the SDK's thread well over the 20 ms between the two.
    c.delayForGaveReward = 4;
    for (double rewardAfter : {0.03, 0.07}) {  // before and after the close at 0.05
        SCOPED_TRACE(rewardAfter);
        outcomes.Reset();
        Rewards(AdFormat::Rewarded, 0.05, rewardAfter);
        c.rewardedAd.reset();
        c.RequestAndLoadRewardedAd();
        // Waits for the ad itself and not a fixed time as Hold does, because the SDK's thread does
        // not follow the virtual clock.
        ASSERT_TRUE(FramesUntil([&] { return c.rewardedAd != nullptr; }));
        c.RewardedAdTypeToShow = "Rewarded";
        c.CheckWhichAdToShow();
        ASSERT_TRUE(FramesUntil([&] { return outcomes.gave + outcomes.cancelled > 0; }));
        // Draining the thread before the checks matters: an event still on its way could add a
        // second outcome after the counts were read.
        Settle();
        EXPECT_EQ(outcomes.gave, 1);
        EXPECT_EQ(outcomes.cancelled, 0);
    }
}

TEST_F(RewardedThreadsTest, TheRewardAfterTheControllerIsGone) {
    auto& c = Controller();
    Rewards(AdFormat::Rewarded, 0.05, 0.07);
    c.RequestAndLoadRewardedAd();
    ASSERT_TRUE(FramesUntil([&] { return c.rewardedAd != nullptr; }));
    c.RewardedAdTypeToShow = "Rewarded";
    c.CheckWhichAdToShow();
    runtime->Frame();
    // Destroyed one frame after the show, while the SDK's thread still has the close and the
    // reward to deliver. Settle then lets both through, and none of the three outcomes may be
    // counted.
    engine::Destroy(&c.GetGameObject());
    runtime->Frame();
    Settle();
    EXPECT_EQ(outcomes.gave + outcomes.cancelled + outcomes.noReward, 0);
}

}  // namespace
