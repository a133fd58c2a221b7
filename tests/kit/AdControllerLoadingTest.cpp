/*
 * Drives an AdController's load requests against a test SDK and checks what each result does to
 * the ad slots, flags, static events and waiting list. A test adds a controller, calls a
 * RequestAndLoad method and runs 0.6 seconds so that the result can arrive. With
 * isFirstAdsFlowdone true, a request that meets a load of the other pair (static and interstitial
 * against rewarded and rewarded interstitial) enters methodstobeloaded and is issued by that
 * pair's result. With it false, a refusal or a result requests the next format instead. Switches
 * and events are static and outlast a controller, so the table tests put them back after each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/ads/InterstitialAd.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using kit::AdConstants;
using kit::AdController;
using AdType = kit::AdController::AdType;
using engine::ads::AdError;
using engine::ads::AdFormat;

// An interstitial the SDK never made: no response information, never shown.
class LooseInterstitial final : public engine::ads::InterstitialAd {
public:
    // The tests hand this ad straight to the load handlers, so no request, latency or SDK
    // bookkeeping takes part in them.
    LooseInterstitial() : InterstitialAd("unit/static") {}
    bool CanShowAd() const override { return true; }
    void Destroy() override {}
    // The null is what makes the "loaded with response" line end right after its colon and space
    // when this ad is handed to HandleStaticLoad.
    std::shared_ptr<const engine::ads::AdResponseInfo> GetResponseInfo() const override { return nullptr; }

protected:
    void Present(std::function<void(const engine::ads::Reward&)>) override {}
};

class AdControllerLoadingTest : public kittest::AdControllerFixture {
protected:
    // Counts raises of one event while the test lives.
    struct Counter {
        int raised = 0;
        void Hear() { ++raised; }
    };
    // True while a request for the format has been put off and not yet issued.
    bool Waiting(const AdController& c, AdType type) {
        return std::find(c.methodstobeloaded.begin(), c.methodstobeloaded.end(), type) != c.methodstobeloaded.end();
    }
};

TEST_F(AdControllerLoadingTest, AFilledLoadIsHeldAnnouncedAndGetsItsEventHandlers) {
    auto& c = AddController();
    // Leaves the first-load phase. With the flag false, the result would also request the next
    // format, and the load list would hold more than the static unit.
    c.isFirstAdsFlowdone = true;
    Counter loaded;
    AdController::staticAdLoadMethod.Add({&loaded, &Counter::Hear});
    c.RequestAndLoadStaticlAd();
    EXPECT_TRUE(log->Contains("------ REQUESTING STATIC AD -------"));
    EXPECT_TRUE(c.isStaticAdBeingRequested);
    // The load reaches the SDK during the call itself; just the result needs the time that is run
    // below.
    EXPECT_EQ(LoadedUnits("InterstitialAd"), std::vector<std::string>{"unit/static"});

    Run(0.6);
    ASSERT_TRUE(c.staticAd);
    EXPECT_TRUE(c.isStaticAdLoaded);
    EXPECT_FALSE(c.isStaticAdBeingRequested);
    EXPECT_EQ(loaded.raised, 1);
    EXPECT_TRUE(log->ContainsPart("STATIC ad loaded with response : { \"Response ID\""));
    EXPECT_TRUE(log->Contains("------ STATIC AD LOADED -------"));
    EXPECT_FALSE(c.staticAd->onAdFullScreenContentClosed.Empty()) << "the ad's events are handled";

    // The next request releases the held ad before it goes out.
    auto held = c.staticAd;
    c.RequestAndLoadStaticlAd();
    EXPECT_FALSE(c.staticAd);
    // The controller does more than drop its pointer: the ad itself can no longer be shown,
    // although held still refers to it.
    EXPECT_FALSE(held->CanShowAd());
}

TEST_F(AdControllerLoadingTest, ANoFillOfEachFormatLogsTheErrorReleasesTheSlotAndAnnouncesTheFailure) {
    // One row per format: how to request it, the two lines its failure logs, the static event it
    // raises, and readers for its flags and slot. The readers take the controller as an argument,
    // so one table serves the new controller of each pass.
    struct Case {
        AdFormat format;
        std::function<void(AdController&)> request;
        const char* errorLine;
        const char* failureLine;
        kit::AdControllerEvent<>* failedEvent;
        std::function<bool(const AdController&)> loadedFlag, inFlight, held;
        // Whether the failed result still sets canShowAds. It is true for the rewarded row alone,
        // because a rewarded result opens the gate with or without an ad.
        bool opensTheGate;
    };
    // The static and interstitial rows share one SDK format. They differ in the controller's slot,
    // flags, event and log lines, so a mix-up between the two would show here.
    const std::vector<Case> cases = {
        {AdFormat::Interstitial, [](AdController& c) { c.RequestAndLoadStaticlAd(); },
         "STATIC ad failed to load an ad with error : Code: 3, Message: No fill., Domain: engine.ads.load",
         "(------  LOAD FAILED STATIC AD ------", &AdController::staticAdLoadFailedMethod,
         [](const AdController& c) { return c.isStaticAdLoaded; },
         [](const AdController& c) { return c.isStaticAdBeingRequested; },
         [](const AdController& c) { return c.staticAd != nullptr; }, false},
        {AdFormat::Interstitial, [](AdController& c) { c.RequestAndLoadInterstitialAd(); },
         "Interstitial ad failed to load an ad with error : Code: 3, Message: No fill., Domain: engine.ads.load",
         "(------ LOAD FAILED INTERSTITIAL AD ------", &AdController::videoAdLoadFailedMethod,
         [](const AdController& c) { return c.isInterstitialLoaded; },
         [](const AdController& c) { return c.isInterstitialAdBeingRequested; },
         [](const AdController& c) { return c.interstitialAd != nullptr; }, false},
        {AdFormat::Rewarded, [](AdController& c) { c.RequestAndLoadRewardedAd(); },
         "Rewarded ad failed to load an ad with error : Code: 3, Message: No fill., Domain: engine.ads.load",
         "(------ LOAD FAILED REWARDED AD ------", &AdController::rewardedAdLoadFailedMethod,
         [](const AdController& c) { return c.isRewardedAdLoaded; },
         [](const AdController& c) { return c.isRewardedAdBeingRequested; },
         [](const AdController& c) { return c.rewardedAd != nullptr; }, true},
        {AdFormat::RewardedInterstitial, [](AdController& c) { c.RequestAndLoadRewardedInterstitialAd(); },
         "Rewarded interstitial ad failed to load an ad with error : Code: 3, Message: No fill., Domain: engine.ads.load",
         "(------ LOAD FAILED REWARDED INTERSTITIAL AD ------", &AdController::rewardedInterstitialAdLoadFailedMethod,
         [](const AdController& c) { return c.isRewardedInterstitialLoaded; },
         [](const AdController& c) { return c.isRewardedInterstitialAdBeingRequested; },
         [](const AdController& c) { return c.rewardedInterstitialAd != nullptr; }, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.failureLine);
        // A new controller starts with canShowAds false, which the gate check at the end of the
        // row relies on.
        auto& c = AddController();
        c.isFirstAdsFlowdone = true;
        // A fill rate of 0 makes the load fail, and the single entry in loadErrors fixes the
        // error, so the logged text can be compared exactly.
        Configure(k.format, [](auto& f) {
            f.fillRate = 0;
            f.loadErrors = {{AdError::NoFill, "No fill.", 1}};
        });
        Counter failed;
        k.failedEvent->Add({&failed, &Counter::Hear});
        log->Clear();
        k.request(c);
        EXPECT_TRUE(k.inFlight(c));
        Run(0.6);
        EXPECT_TRUE(log->Contains(k.errorLine));
        EXPECT_TRUE(log->Contains(k.failureLine));
        // That line belongs to a result with neither ad nor error. Here an error came, so it must
        // not be written as well.
        EXPECT_EQ(log->CountPart("Unexpected error"), 0);
        EXPECT_EQ(failed.raised, 1);
        // The loaded flag therefore says that a result came, not that an ad is held; for that the
        // slot has to be tested.
        EXPECT_TRUE(k.loadedFlag(c)) << "every result sets the loaded flag";
        EXPECT_FALSE(k.inFlight(c));
        EXPECT_FALSE(k.held(c));
        EXPECT_EQ(c.canShowAds, k.opensTheGate);
        // Removed with the same object and method that were added: failed is a local of this pass,
        // while the event is static.
        k.failedEvent->Remove({&failed, &Counter::Hear});
        // The SDK's settings outlast the controller, so the fill rate is put back before the next
        // row.
        Configure(k.format, [](auto& f) { f.fillRate = 1; });
        engine::Destroy(&c.GetGameObject());
        Frames(1);
    }
}

TEST_F(AdControllerLoadingTest, ResultsWithoutAnAdOrWithAnAdAndAnErrorAreFailures) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;

    kittest::TestAdController::LoadResultHandler nothing;
    // Set by hand because no request went out; the handler has to clear it even for a result that
    // brings nothing.
    c.isStaticAdBeingRequested = true;
    c.HandleStaticLoad(nothing, nullptr, std::nullopt);
    EXPECT_TRUE(log->Contains("Unexpected error: STATIC load event fired with null ad and null error."));
    EXPECT_TRUE(log->Contains("(------  LOAD FAILED STATIC AD ------"));
    EXPECT_FALSE(c.isStaticAdBeingRequested);

    log->Clear();
    kittest::TestAdController::LoadResultHandler withError;
    auto ad = std::make_shared<LooseInterstitial>();
    // Both arguments are given, and the error decides: the ad is dropped, and the "Unexpected
    // error" line, meant for a result with neither, stays out.
    c.HandleInterstitialLoad(withError, ad, AdError{AdError::InternalError, "Internal error."});
    EXPECT_TRUE(log->Contains(
        "Interstitial ad failed to load an ad with error : Code: 0, Message: Internal error., Domain: engine.ads.load"));
    EXPECT_FALSE(log->ContainsPart("Unexpected error"));
    EXPECT_TRUE(log->Contains("(------ LOAD FAILED INTERSTITIAL AD ------"));
    EXPECT_FALSE(c.interstitialAd) << "an ad that came with an error is not kept";

    log->Clear();
    kittest::TestAdController::LoadResultHandler plain;
    c.HandleStaticLoad(plain, std::make_shared<LooseInterstitial>(), std::nullopt);
    EXPECT_TRUE(log->Contains("STATIC ad loaded with response : ")) << "no response information: nothing follows";
    EXPECT_TRUE(c.staticAd);
}

TEST_F(AdControllerLoadingTest, RefusedRequestsLogNothingAndLoadNothing) {
    struct Case {
        const char* name;
        std::function<void(AdController&)> arrange;
    };
    // Each row sets one obstacle after the controller is added. Reachability and the
    // showInterstitialAd switch live outside the controller, so the loop restores them at its end.
    const std::vector<Case> cases = {
        {"empty unit id", [](AdController& c) { c.ANDROID_Interstitial.clear(); }},
        {"no internet", [this](AdController&) { SetOnline(false); }},
        {"switched off", [](AdController&) { AdConstants::showInterstitialAd = false; }},
        {"already in flight", [](AdController& c) { c.isInterstitialAdBeingRequested = true; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto& c = AddController();
        c.isFirstAdsFlowdone = true;
        k.arrange(c);
        log->Clear();
        c.RequestAndLoadInterstitialAd();
        Run(0.6);
        EXPECT_EQ(SdkCount("InterstitialAd.Load"), 0u);
        EXPECT_FALSE(log->ContainsPart("INTERSITIAL"));
        // A refused request is dropped for good. It is not entered in the list, so no later result
        // will issue it.
        EXPECT_TRUE(c.methodstobeloaded.empty());
        SetOnline(true);
        AdConstants::showInterstitialAd = true;
        engine::Destroy(&c.GetGameObject());
        Frames(1);
    }
}

TEST_F(AdControllerLoadingTest, AStaticRequestWaitsForTheRewardedLoadAndIsIssuedByItsResult) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    c.RequestAndLoadRewardedAd();
    log->Clear();
    // The rewarded load is in flight, so this request goes into the list and not to the SDK. The
    // second call finds STATIC already there and adds nothing, which leaves one load to issue
    // later.
    c.RequestAndLoadStaticlAd();
    c.RequestAndLoadStaticlAd();
    EXPECT_EQ(c.methodstobeloaded, std::vector<AdType>{AdType::STATIC}) << "entered once";
    EXPECT_FALSE(log->ContainsPart("REQUESTING STATIC"));
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 0u);

    Run(0.6);  // the rewarded result, no rewarded interstitial in flight
    EXPECT_TRUE(c.methodstobeloaded.empty());
    EXPECT_EQ(LoadedUnits("InterstitialAd"), std::vector<std::string>{"unit/static"});
    // The static load has just started from within the rewarded result, so its own result is still
    // to come.
    EXPECT_TRUE(c.isStaticAdBeingRequested);
}

TEST_F(AdControllerLoadingTest, AWaitingFormatIsIssuedOnlyOnceTheWholeOtherPairIsDone) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    // Sets the two results apart: the rewarded one comes within the first 0.6 s, the other at 1.5
    // s, inside the second run, which ends at 1.6 s.
    Configure(AdFormat::RewardedInterstitial, [](auto& f) { f.loadLatencySeconds = 1.5; });
    c.RequestAndLoadRewardedAd();
    c.RequestAndLoadRewardedInterstitialAd();
    c.RequestAndLoadStaticlAd();
    c.RequestAndLoadInterstitialAd();
    // The list keeps the order of the requests, and the loads below go out in that order.
    EXPECT_EQ(c.methodstobeloaded, (std::vector<AdType>{AdType::STATIC, AdType::INTERSTITIAL}));

    Run(0.6);  // the rewarded result finds the rewarded interstitial still loading
    EXPECT_TRUE(Waiting(c, AdType::STATIC));
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 0u);

    Run(1.0);  // the rewarded interstitial's result issues both, static first
    EXPECT_TRUE(c.methodstobeloaded.empty());
    EXPECT_EQ(LoadedUnits("InterstitialAd"), (std::vector<std::string>{"unit/static", "unit/interstitial"}));
}

TEST_F(AdControllerLoadingTest, ARewardedRequestWaitsForTheStaticLoad) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    // The same wait in the other direction. No interstitial is loading, so the static result alone
    // completes its pair and issues the rewarded request.
    c.RequestAndLoadStaticlAd();
    c.RequestAndLoadRewardedAd();
    EXPECT_EQ(c.methodstobeloaded, std::vector<AdType>{AdType::REWARDED});
    EXPECT_EQ(SdkCount("RewardedAd.Load"), 0u);
    Run(0.6);
    EXPECT_EQ(SdkCount("RewardedAd.Load"), 1u);
    EXPECT_TRUE(c.methodstobeloaded.empty());
}

TEST_F(AdControllerLoadingTest, AWaitingFormatThatGoesOutByItselfIsNotIssuedAgain) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    c.RequestAndLoadRewardedAd();
    c.RequestAndLoadStaticlAd();
    ASSERT_TRUE(Waiting(c, AdType::STATIC));
    // Just the flag goes down; the SDK still delivers the rewarded result. The static request now
    // goes out at once and has to take its own entry off the list, or that result would issue it a
    // second time.
    c.isRewardedAdBeingRequested = false;  // as a show path of the rewarded flow does
    c.RequestAndLoadStaticlAd();
    EXPECT_TRUE(c.methodstobeloaded.empty());
    Run(0.6);  // both results arrive
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 1u);
}

TEST_F(AdControllerLoadingTest, ARefusedStaticRequestClearsItsFlagSoTheRewardedPairNeedNotWait) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    c.RequestAndLoadStaticlAd();
    ASSERT_TRUE(c.isStaticAdBeingRequested);
    SetOnline(false);
    c.RequestAndLoadStaticlAd();
    // The flag was set by the first request, whose result has not come yet. If the refusal left it
    // set, the rewarded request below would enter the list and wait.
    EXPECT_FALSE(c.isStaticAdBeingRequested);
    SetOnline(true);
    c.RequestAndLoadRewardedAd();
    EXPECT_EQ(SdkCount("RewardedAd.Load"), 1u);
    EXPECT_TRUE(c.methodstobeloaded.empty());
}

TEST_F(AdControllerLoadingTest, FirstLoadPhaseRefusalsPassTheChainOnAndTheRewardedInterstitialEndsIt) {
    auto& c = AddController();
    // The empty unit id makes the rewarded request refuse. In this phase a refusal requests the
    // next format, so a static load goes out although the test asked for a rewarded one.
    c.ANDROID_Rewarded.clear();
    c.RequestAndLoadRewardedAd();
    EXPECT_EQ(LoadedUnits("InterstitialAd"), std::vector<std::string>{"unit/static"}) << "passed on to the static ad";

    c.ANDROID_Static.clear();
    // No time has run, so the first static load is still marked as in flight. Clearing the mark
    // leaves the empty unit id as the reason for the refusal.
    c.isStaticAdBeingRequested = false;
    c.RequestAndLoadRewardedAd();
    EXPECT_EQ(LoadedUnits("InterstitialAd"), (std::vector<std::string>{"unit/static", "unit/interstitial"}))
        << "a refused static request passes on to the interstitial";
    EXPECT_FALSE(c.isFirstAdsFlowdone);
    EXPECT_TRUE(c.methodstobeloaded.empty()) << "the list is not used in the first-load phase";

    // Being offline refuses the rewarded interstitial too. It has no format to pass on to, so the
    // refusal ends the phase and opens the gate.
    SetOnline(false);
    c.RequestAndLoadRewardedInterstitialAd();
    EXPECT_TRUE(c.isFirstAdsFlowdone);
    EXPECT_TRUE(c.canShowAds);
    EXPECT_EQ(SdkCount("RewardedInterstitialAd.Load"), 0u);
}

TEST_F(AdControllerLoadingTest, FirstLoadResultsChainRewardedThenStaticThenInterstitial) {
    auto& c = AddController();
    // Each run of 0.6 s brings one result, and that result sends the next request, so three loads
    // need three runs.
    c.RequestAndLoadRewardedAd();
    Run(0.6);
    EXPECT_TRUE(c.canShowAds) << "a rewarded result opens the dispatch gate";
    EXPECT_EQ(LoadedUnits("InterstitialAd"), std::vector<std::string>{"unit/static"});
    Run(0.6);
    EXPECT_EQ(LoadedUnits("InterstitialAd"), (std::vector<std::string>{"unit/static", "unit/interstitial"}));
    Run(0.6);
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 2u) << "the interstitial ends the chain";
    EXPECT_TRUE(c.staticAd && c.interstitialAd && c.rewardedAd);
    // The interstitial's result leaves the phase open; in the test above it took the rewarded
    // interstitial request to end it.
    EXPECT_FALSE(c.isFirstAdsFlowdone);
}

}  // namespace
