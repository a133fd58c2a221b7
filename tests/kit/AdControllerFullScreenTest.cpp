/*
 * Follows full-screen ads from request to close in simulated time. ShowAd picks a format from the
 * switches and the gate and, if that ad is ready, records it in AdController::adtypeToShow and
 * turns on the counter panel; ShowAdAfterTheCounter then shows the recorded format. The panel does
 * not count by itself here, so tests call that second step directly unless they add a countdown.
 * Static ads load through the same InterstitialAd class under another unit id, so counts of its
 * calls cover both formats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/AdControllerCountdown.h"
#include "tests/kit/AdControllerFixture.h"
#include "tests/kit/AnalyticsTestSupport.h"
#include "kit/CorvelindAnalysisManager.h"

namespace {

using kit::AdConstants;
using kit::AdController;
using AdType = kit::AdController::AdType;
using engine::ads::AdFormat;

class AdControllerFullScreenTest : public kittest::AdControllerFixture {
protected:
    // A controller in the normal phase with an interstitial and a static ad held and ready.
    kittest::TestAdController& ReadyController() {
        auto& c = AddController();
        c.isFirstAdsFlowdone = true;
        c.canShowAds = true;
        // This request and the next one are the two loads that later counts start from: 2 means
        // nothing new was requested, 3 means one more.
        c.RequestAndLoadInterstitialAd();
        c.RequestAndLoadStaticlAd();
        // Loads fill after 0.5 s, so 0.6 s leaves both ads ready and about 0.1 s old.
        Run(0.6);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(c.interstitialAd && c.staticAd);
        return c;
    }
    bool CounterOn(const AdController& c) { return c.AdsCounterPanel->ActiveSelf(); }
};

TEST_F(AdControllerFullScreenTest, AReadyInterstitialWaitsForTheCounterThenOpensClosesAndIsLoadedAgain) {
    auto& c = ReadyController();
    c.sendAdPaidEvents = true;
    std::vector<std::string> order;
    int showingKey = 0, closedKey = 0;
    AdController::videoAdShowingMethod.Add({[&] { order.push_back("showing"); }, &showingKey});
    AdController::videoAdClosedMethod.Add(
        {[&] { order.push_back("closed, loads so far " + std::to_string(SdkCount("InterstitialAd.Load"))); },
         &closedKey});

    c.ShowAd(AdType::INTERSTITIAL);
    EXPECT_EQ(AdController::adtypeToShow, "Interstial");
    EXPECT_EQ(c.cur_AdType, AdType::INTERSTITIAL);
    EXPECT_TRUE(CounterOn(c));
    Run(0.5);
    EXPECT_EQ(SdkCount("InterstitialAd.Show"), 0u) << "nothing is shown before the counter ends";

    c.ShowAdAfterTheCounter();
    // Already true before any frame has run, so it marks the start of the show and not the ad's
    // opening.
    EXPECT_TRUE(AdConstants::IsAdWasShowing);
    // The ad opens 0.05 s after the show and closes at about 1.05 s, so at 0.2 s it is on screen.
    Run(0.2);
    EXPECT_TRUE(log->Contains("(------ SHOWING INTERSTITIAL AD ------"));
    EXPECT_TRUE(log->Contains("Interstitial ad recorded an impression."));
    EXPECT_TRUE(log->Contains("(------ PAID EVENT INTERSTITIAL AD ------"));
    // Now 1.2 s after the show, just past the close.
    Run(1.0);
    EXPECT_TRUE(log->Contains("(------ CLOSED INTERSTITIAL AD ------"));
    EXPECT_EQ(order, (std::vector<std::string>{"showing", "closed, loads so far 2"}))
        << "the closed event comes before the new request";
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 3u);
    // The new request went out at about 1.05 s and fills 0.5 s later, so at 1.2 s it is still
    // pending.
    EXPECT_TRUE(c.isInterstitialAdBeingRequested);
}

TEST_F(AdControllerFullScreenTest, AClosedStaticAdRequestsTheNextOneBeforeItsEvent) {
    auto& c = ReadyController();
    c.sendAdPaidEvents = true;
    std::size_t loadsAtClose = 0;
    int key = 0;
    // The order is the reverse of the interstitial's: there the closed event sees two loads, here
    // it sees three. Listeners that count or start loads depend on this difference.
    AdController::staticAdClosedMethod.Add({[&] { loadsAtClose = SdkCount("InterstitialAd.Load"); }, &key});
    c.ShowAd(AdType::STATIC);
    EXPECT_EQ(AdController::adtypeToShow, "Static");
    c.ShowAdAfterTheCounter();
    Run(1.2);
    EXPECT_TRUE(log->Contains("(------ PAID EVENT STATIC AD ------"));
    EXPECT_TRUE(log->Contains("(------ CLOSED STATIC AD ------"));
    EXPECT_EQ(loadsAtClose, 3u) << "the new static request went out before staticAdClosedMethod";
}

TEST_F(AdControllerFullScreenTest, AnOpenedAdAndItsPaymentReachAnalytics) {
    auto& c = ReadyController();
    // Added before the show, so the manager is present when the ad opens and pays.
    c.GetGameObject().AddComponent<kit::CorvelindAnalysisManager>();
    c.sendAdPaidEvents = true;
    c.ShowAd(AdType::STATIC);
    c.ShowAdAfterTheCounter();
    Run(0.2);
    const auto texts = kittest::Texts(kittest::Events(engineAnalytics->File()));
    // Searches for a part of the text, because the recorded events carry further parameters around
    // it.
    auto has = [&](const std::string& part) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("Ads_Analysis")) << testing::PrintToString(texts);
    EXPECT_TRUE(has("STATIC")) << testing::PrintToString(texts);
    EXPECT_TRUE(has("paid_ad_impressions:currency=USD,network=engine.ads.mediation.Network1Adapter")) << testing::PrintToString(texts);
}

TEST_F(AdControllerFullScreenTest, PaidEventsAreSilentWhileSwitchedOff) {
    auto& c = ReadyController();
    c.sendAdPaidEvents = false;
    c.ShowAd(AdType::INTERSTITIAL);
    c.ShowAdAfterTheCounter();
    Run(0.3);
    // Proves that an ad really opened; without it, the missing paid line would mean nothing.
    EXPECT_TRUE(log->Contains("(------ SHOWING INTERSTITIAL AD ------"));
    EXPECT_FALSE(log->ContainsPart("PAID EVENT"));
}

TEST_F(AdControllerFullScreenTest, DispatchByFormatSwitchesAndGate) {
    struct Case {
        const char* name;
        AdType asked;
        bool canShowAds, internet, interstitialSwitch, staticSwitch;
        const char* shownFormat;  // what the counter will show; "" when the counter stays off
        AdType curAfter;
    };
    // With the interstitial switch off, a request for an interstitial ends as a static ad, and
    // cur_AdType follows the format chosen, not the one asked for. There is no such fallback from
    // static to interstitial. A closed gate or missing internet leaves cur_AdType untouched.
    const std::vector<Case> cases = {
        {"interstitial, open", AdType::INTERSTITIAL, true, true, true, true, "Interstial", AdType::INTERSTITIAL},
        {"interstitial switched off goes to the static ad", AdType::INTERSTITIAL, true, true, false, true, "Static",
         AdType::STATIC},
        {"interstitial before the gate opens", AdType::INTERSTITIAL, false, true, true, true, "", AdType::OPEN_AD},
        {"interstitial without internet", AdType::INTERSTITIAL, true, false, true, true, "", AdType::OPEN_AD},
        {"static, open", AdType::STATIC, true, true, true, true, "Static", AdType::STATIC},
        {"static switched off", AdType::STATIC, true, true, true, false, "", AdType::OPEN_AD},
    };
    // One controller serves all the cases: ShowAd only turns the counter on and nothing runs the
    // step after it, so both ads remain ready.
    auto& c = ReadyController();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.canShowAds = k.canShowAds;
        AdConstants::isInternetAvaialble = k.internet;
        AdConstants::showInterstitialAd = k.interstitialSwitch;
        AdConstants::showStaticAd = k.staticSwitch;
        c.cur_AdType = AdType::OPEN_AD;  // a value no show path writes
        AdController::adtypeToShow = "";
        c.AdsCounterPanel->SetActive(false);
        // Taken afresh in each round, so the check concerns this ShowAd alone and not the loads
        // made during set-up.
        const auto loads = SdkCount("InterstitialAd.Load");
        c.ShowAd(k.asked);
        EXPECT_EQ(AdController::adtypeToShow, k.shownFormat);
        EXPECT_EQ(CounterOn(c), std::string(k.shownFormat) != "");
        EXPECT_EQ(c.cur_AdType, k.curAfter);
        EXPECT_EQ(SdkCount("InterstitialAd.Load"), loads) << "a ready ad or a closed gate requests nothing";
    }
}

TEST_F(AdControllerFullScreenTest, AnAdThatIsNotReadyIsRequestedAgain) {
    // Nothing has been loaded, so the slots are empty when ShowAd looks for an ad.
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    c.canShowAds = true;
    c.ShowAd(AdType::INTERSTITIAL);
    EXPECT_FALSE(CounterOn(c));
    EXPECT_EQ(LoadedUnits("InterstitialAd"), std::vector<std::string>{"unit/interstitial"});
    const auto lines = log->Texts();
    const auto requested = std::find(lines.begin(), lines.end(), "------ REQUESTING INTERSITIAL AD -------");
    const auto notReady = std::find(lines.begin(), lines.end(), "------ INTERSTITIAL AD IS NOT READY YET -------");
    // A line that was not found gives end(). If the request is missing, the comparison fails; if
    // the second line is missing, the comparison could still hold, so it is checked separately.
    EXPECT_TRUE(requested < notReady && notReady != lines.end()) << "the request first, then the line";

    c.showLogs = false;
    log->Clear();
    c.ShowAd(AdType::STATIC);
    // The request itself does not depend on showLogs.
    EXPECT_EQ(LoadedUnits("InterstitialAd"), (std::vector<std::string>{"unit/interstitial", "unit/static"}));
    EXPECT_FALSE(log->ContainsPart("NOT READY")) << "showLogs gates the line";
}

TEST_F(AdControllerFullScreenTest, AnExpiredAdIsNotShownButRequestedAgain) {
    // Set before the ads are loaded, so that they are loaded under the short lifetime.
    Configure(AdFormat::Interstitial, [](auto& f) { f.expirySeconds = 1; });
    auto& c = ReadyController();
    // The ads were about 0.1 s old and are now about 1.1 s, past the limit of 1 s.
    Run(1.0);
    c.ShowAd(AdType::INTERSTITIAL);
    EXPECT_FALSE(CounterOn(c));
    EXPECT_TRUE(log->Contains("------ INTERSTITIAL AD IS NOT READY YET -------"));
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 3u);
}

TEST_F(AdControllerFullScreenTest, AFailedShowKeepsTheAdAndRequestsNothing) {
    Configure(AdFormat::Interstitial, [](auto& f) { f.showFailureRate = 1; });
    auto& c = ReadyController();
    int failed = 0, key = 0;
    AdController::videoAdShowingFailedMethod.Add({[&] { ++failed; }, &key});
    c.ShowAd(AdType::INTERSTITIAL);
    // Raised by hand, so that finding it false later proves the show path cleared it.
    c.isInterstitialAdBeingRequested = true;
    c.ShowAdAfterTheCounter();
    Run(0.2);
    EXPECT_TRUE(log->Contains("(------ SHOWING FAILED INTERSTITIAL AD ------"));
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(c.isInterstitialAdBeingRequested);
    EXPECT_TRUE(c.interstitialAd) << "the failed ad stays in its slot";
    // Just the two loads from set-up. A closed ad brings a new request, a failed show does not, so
    // the next one has to come from elsewhere.
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 2u);
}

TEST_F(AdControllerFullScreenTest, TheCounterWithNothingHeldShowsNothing) {
    auto& c = AddController();
    c.isInterstitialAdBeingRequested = true;
    c.ShowAdAfterTheCounter();  // adtypeToShow still "Interstial"
    // Both flags change although no ad is held, so IsAdWasShowing says that the counter step ran,
    // not that an ad is on screen.
    EXPECT_TRUE(AdConstants::IsAdWasShowing);
    EXPECT_FALSE(c.isInterstitialAdBeingRequested);
    Run(0.2);
    EXPECT_EQ(SdkCount("InterstitialAd.Show"), 0u);
}

TEST_F(AdControllerFullScreenTest, PauseMomentsAlternateStaticAndInterstitial) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    c.canShowAds = true;
    AdConstants::currentState = AdConstants::States::OnPause;
    std::vector<AdType> asked;
    for (int i = 0; i < 3; ++i) {
        c.ChangeState();
        asked.push_back(c.cur_AdType);
        // No frame runs here, so the loads never finish. Clearing the flags keeps a pending
        // request from influencing the next round, as the third one asks for static again.
        c.isStaticAdBeingRequested = c.isInterstitialAdBeingRequested = false;
    }
    EXPECT_EQ(asked, (std::vector<AdType>{AdType::STATIC, AdType::INTERSTITIAL, AdType::STATIC}));
    // The counter stands one above the number of pauses.
    EXPECT_EQ(c.staticAdCount, 4);

    // OnBecomeActive is covered here only with this switch off.
    c.showAdsOnBecomeActive = false;
    c.cur_AdType = AdType::OPEN_AD;
    for (auto state : {AdConstants::States::OnBecomeActive, AdConstants::States::OnMoreGames, AdConstants::States::Default}) {
        AdConstants::currentState = state;
        c.ChangeState();
    }
    EXPECT_EQ(c.cur_AdType, AdType::OPEN_AD) << "these moments show nothing";
}

TEST_F(AdControllerFullScreenTest, AppOpenIsNotAskedForWhileAShowIsUnderWay) {
    auto& c = AddController();
    c.canShowAds = true;
    // Stands for an app-open request already in progress; ShowAd must then neither load nor show
    // another.
    c.isOpenAdBeingRequested = true;
    c.ShowAd(AdType::OPEN_AD);
    Run(0.2);
    EXPECT_EQ(SdkCount("AppOpenAd.Load") + SdkCount("AppOpenAd.Show"), 0u);
}

TEST_F(AdControllerFullScreenTest, TheCounterPanelRunsOutInRealSecondsAndShowsTheAd) {
    auto& c = ReadyController();
    auto* countdown = c.AdsCounterPanel->AddComponent<kit::AdControllerCountdown>();
    countdown->seconds = 2;
    // The method is named by a string, so the compiler will not notice if ShowAdAfterTheCounter is
    // renamed.
    countdown->operation = "ShowAdAfterTheCounter";
    // Run measures real time, so its frames go on while game time stands still.
    runtime->timeScale = 0;  // a paused game does not stop the counter
    c.ShowAd(AdType::INTERSTITIAL);
    Run(1.5);
    EXPECT_TRUE(CounterOn(c));
    EXPECT_EQ(SdkCount("InterstitialAd.Show"), 0u);
    // 2.2 s in all, past the 2 s of the countdown; at 1.5 s it was still running.
    Run(0.7);
    EXPECT_FALSE(CounterOn(c)) << "the counter hides itself";
    EXPECT_EQ(SdkCount("InterstitialAd.Show"), 1u);
}

TEST_F(AdControllerFullScreenTest, TheLoadingOverlayRunsTheShowPathOfTheLastFormatAgain) {
    auto& c = ReadyController();
    // The overlay takes its format from cur_AdType, set here as if a static ad had been asked for
    // last.
    c.cur_AdType = AdType::STATIC;
    c.ShowAdsLoadingUI();
    Frames(1);
    ASSERT_NE(Obj("AdsLoadingUI"), nullptr);
    Run(2.0);
    EXPECT_EQ(Obj("AdsLoadingUI"), nullptr) << "the overlay removes itself";
    EXPECT_TRUE(log->Contains("------ Loading Complete For STATIC AD -------"));
    // The fixture starts this at "Interstial", so the new value shows that the static path ran
    // once the overlay ended. It goes as far as the counter, and no ad is shown yet.
    EXPECT_EQ(AdController::adtypeToShow, "Static");
    EXPECT_TRUE(CounterOn(c));
}

}  // namespace
