/*
 * Checks how the ad controller starts: the consent gate, the SDK's initialisation, the staged
 * interstitial preload and the conditions that hold these back. A test arranges consent,
 * connectivity and listeners first, adds a controller, advances the runtime's clock, and then
 * reads the outcome from the log, the SDK's recorded calls and the controller's fields. Much of
 * the state is static on AdController and AdConstants, so it outlives a single controller, and a
 * start can be repeated within one test after isInitialized is cleared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "tests/kit/AdControllerFixture.h"
#include "tests/kit/AnalyticsTestSupport.h"

namespace {

using kit::AdConstants;
using kit::AdController;
using engine::consent::ConsentState;

class AdControllerStartTest : public kittest::AdControllerFixture {
protected:
    // Listener that counts instead of setting a flag, so a test can tell an event raised once from
    // one raised twice.
    struct Counter {
        int raised = 0;
        void Hear() { ++raised; }
    };
    // Every probe page refuses at once: the probe answers that the internet cannot be reached.
    void NoInternet() {
        SetOnline(false);
        OverrideResource("WebsiteSettingsData", R"({"websitesToPing": ["http://127.0.0.1:9/"]})");
    }
    // Returns the recorded calls that begin with the prefix, in the order they were made, so
    // comparing the result with a list checks order and number as well as content.
    std::vector<std::string> CallTexts(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& t : sdk->Calls().Texts())
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }
};

TEST_F(AdControllerStartTest, OnlineTheSdkStartsWithConsentForEveryAdapterAndThePreloadIsStaged) {
    Counter nextScene;
    AdController::loadNextScene.Add({&nextScene, &Counter::Hear});
    auto& c = AddController(true);
    Run(0.1);
    EXPECT_TRUE(log->Contains("------No Internet Available------"))
        << "a known-working internet is answered without a new check";
    EXPECT_TRUE(AdController::isInitialized);
    EXPECT_EQ(nextScene.raised, 1);
    EXPECT_EQ(CallTexts("MediationAdapter."),
              (std::vector<std::string>{
                  "MediationAdapter.SetGdprStatus(engine.ads.mediation.Network1Adapter, true, v1.0.0)", "MediationAdapter.AddGdprDataUseConsent(engine.ads.mediation.Network2Adapter, 1)",
                  "MediationAdapter.SetHasUserConsent(engine.ads.mediation.Network3Adapter, true)", "MediationAdapter.SetConsent(engine.ads.mediation.Network4Adapter, true)",
                  "MediationAdapter.UpdateGdprConsent(engine.ads.mediation.Network5Adapter, gdpr=1, gdpr_consent_available=true)",
                  "MediationAdapter.SetConsentMetadata(engine.ads.mediation.Network6Adapter, consent, true)", "MediationAdapter.SetConsentStatus(engine.ads.mediation.Network7Adapter, true)",
                  "MediationAdapter.SetGdprConsent(engine.ads.mediation.Network8Adapter, 1)"}));
    const auto configuration = sdk->GetRequestConfiguration();
    EXPECT_EQ(configuration.testDeviceIds, (std::vector<std::string>{"SIMULATOR", "TESTDEVICE"}));
    EXPECT_EQ(configuration.tagForChildDirectedTreatment,
              engine::ads::RequestConfiguration::TagForChildDirectedTreatment::Unspecified);

    // A negative result means the call did not arrive within the limit, so the assertion stops the
    // test before later timings are built on it.
    const double initialised = RunUntilCall("MobileAds.Initialize", 1, 1) ;
    ASSERT_GE(initialised, 0);
    Run(0.3);
    EXPECT_TRUE(log->Contains("------ Adapter: engine.ads.mediation.Network1Adapter is initialized. ------"));
    // One adapter that is not ready does not keep the initialisation as a whole from completing.
    EXPECT_TRUE(log->Contains("------ Adapter: engine.ads.mediation.Network4Adapter not ready. ------"));
    EXPECT_TRUE(log->Contains("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
    // The field is an optional, so this comparison fails both when it was never set and when it
    // holds false.
    EXPECT_EQ(AdController::_isInitialized, std::optional<bool>(true));
    const double ready = runtime->realTime;

    // With the scale at zero a wait in scaled time would never end, so the loads below can arrive
    // only if their delays run on real time.
    runtime->timeScale = 0;  // the preload waits real seconds
    const double interstitialAt = RunUntilCall("InterstitialAd.Load", 1, 3);
    EXPECT_EQ(LoadedUnits("InterstitialAd"), std::vector<std::string>{"unit/interstitial"});
    // The tolerance is wide because ready was sampled after a run of 0.3 s: if the SDK completed
    // early in that run, the load comes about 1.7 s after ready, not 2.0. The next gap lies
    // between two recorded calls and can be held to 0.1.
    EXPECT_NEAR(interstitialAt - ready, 2.0, 0.35);
    EXPECT_TRUE(c.canShowAds && c.isFirstAdsFlowdone);
    const double staticAt = RunUntilCall("InterstitialAd.Load", 2, 3);
    EXPECT_NEAR(staticAt - interstitialAt, 2.0, 0.1);
    EXPECT_EQ(LoadedUnits("InterstitialAd"), (std::vector<std::string>{"unit/interstitial", "unit/static"}));
    // Longer than the 2 s between stages, so a third staged load would show up in the count.
    Run(3);
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 2u);
    EXPECT_EQ(SdkCount("RewardedAd.Load") + SdkCount("AppOpenAd.Load"), 0u) << "loaded on demand only";
}

TEST_F(AdControllerStartTest, OfflineTheOfflineRoadIsTakenForTheWholeProcess) {
    NoInternet();
    Counter nextScene;
    AdController::loadNextScene.Add({&nextScene, &Counter::Hear});
    auto& c = AddController(true);
    StepPolling(3.5);
    Run(0.2);
    EXPECT_TRUE(log->Contains("------No Internet Available------"));
    EXPECT_TRUE(log->Contains("------ ADS INITIALIZING FAILED -------"));
    EXPECT_TRUE(c.canShowAds && c.isFirstAdsFlowdone);
    EXPECT_EQ(nextScene.raised, 1);
    // Covers both preload stages, which come about 2 s and 4 s after the start when online, so the
    // zero counts below are not just a matter of stopping too early.
    Run(7);
    EXPECT_EQ(SdkCount("MobileAds.Initialize"), 0u);
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 0u) << "the preload's requests are refused by their internet test";

    SetOnline(true);  // the internet comes back: the SDK stays uninitialised
    // The start has already been used up, so this call neither initialises the SDK nor raises
    // loadNextScene a second time.
    c.InitializeAds();
    Run(1);
    EXPECT_EQ(SdkCount("MobileAds.Initialize"), 0u);
    EXPECT_EQ(nextScene.raised, 1);
}

TEST_F(AdControllerStartTest, ConsentRequiredHoldsTheStartUntilConsentIsSettled) {
    consent.status = ConsentState::Required;
    Counter nextScene;
    AdController::loadNextScene.Add({&nextScene, &Counter::Hear});
    auto& c = AddController(true);
    Run(0.5);
    EXPECT_FALSE(AdController::isInitialized);
    EXPECT_EQ(nextScene.raised, 0);
    EXPECT_EQ(SdkCount("MobileAds.Initialize"), 0u);

    consent.status = ConsentState::Obtained;
    // Both calls are made before the clock moves, so the second has to be turned away while the
    // first one's start is still under way.
    c.InitializeAds();
    c.InitializeAds();
    Run(0.5);
    EXPECT_TRUE(AdController::isInitialized);
    EXPECT_EQ(nextScene.raised, 1) << "only the first call past the gate does anything";
    EXPECT_EQ(SdkCount("MobileAds.Initialize"), 1u);
}

TEST_F(AdControllerStartTest, TheConsentThreadsCallRunsTheChainOnTheMainThread) {
    consent.status = ConsentState::Required;
    auto& c = AddController(true);
    Run(0.2);
    consent.status = ConsentState::NotRequired;
    std::thread consentThread([&c] { c.InitializeAds(); });
    // Joining first means the flag is read with no other thread running, and keeps the captured
    // reference to the controller valid for the thread's whole life.
    consentThread.join();
    EXPECT_FALSE(AdController::isInitialized) << "nothing ran on the consent SDK's thread";
    Run(0.1);
    EXPECT_TRUE(AdController::isInitialized);
    EXPECT_EQ(SdkCount("MobileAds.Initialize"), 1u);
}

TEST_F(AdControllerStartTest, ALowEndOrLimitedDevicePreloadsNothing) {
    for (bool lowEnd : {true, false}) {
        SCOPED_TRACE(lowEnd ? "low end" : "limited");
        // The flag is static and still set from the previous pass; without clearing it the second
        // controller would never get past the gate.
        AdController::isInitialized = false;
        AdConstants::isLowEndDevice = lowEnd;
        // Exactly one switch is on in each pass: low end without the limit first, then the limit
        // without low end, so each is shown to stop the preload by itself.
        AdConstants::limitAds = !lowEnd;
        auto& c = AddController(true);
        Run(7);
        EXPECT_TRUE(log->Contains("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
        EXPECT_EQ(SdkCount("InterstitialAd.Load"), 0u);
        EXPECT_FALSE(c.canShowAds);
        // The old controller must be gone before the next pass, or the new one would count as a
        // second controller and remove its own object.
        engine::Destroy(&c.GetGameObject());
        Frames(1);
    }
}

TEST_F(AdControllerStartTest, ASecondControllerRemovesItsOwnObjectAndTheFirstStays) {
    auto& first = AddController();
    engine::GameObject* second = engine::GameObject::Create("SecondController");
    second->AddComponent<kittest::TestAdController>();
    // The surplus object is gone after one frame, so the lookups below have to come after it.
    Frames(1);
    EXPECT_EQ(AdController::instance.Get(), &first);
    EXPECT_EQ(Obj("SecondController"), nullptr);
    EXPECT_EQ(AdController::adsLoadingUIMethod.Count(), 1u) << "only the live controller listens";
}

TEST_F(AdControllerStartTest, OnlyTheFirstLowMemoryWarningAfterTheStartCounts) {
    auto& c = AddController();
    runtime->SendLowMemory();
    EXPECT_EQ(c.deviceSettingMode, AdController::DeviceSetting::NONE) << "not registered before InitializeAds";
    // Reopens the gate so that the explicit InitializeAds call takes effect and registers the low
    // memory handler.
    AdController::isInitialized = false;
    c.InitializeAds();
    runtime->SendLowMemory();
    runtime->SendLowMemory();
    EXPECT_EQ(c.deviceSettingMode, AdController::DeviceSetting::TrimMemory);
    EXPECT_EQ(log->Count("---------Device is on Low Memory Settings---------"), 1);
}

TEST_F(AdControllerStartTest, RegainedFocusWithoutTheAppOpenSwitchOnlyLogs) {
    auto& c = AddController();
    // Set by hand so that this flag cannot be the reason why no app open ad is requested.
    c.canShowAds = true;
    runtime->SendFocus(false);
    runtime->SendFocus(true);
    Run(0.3);
    EXPECT_TRUE(log->Contains("=============== GAME PAUSED ==================="));
    EXPECT_TRUE(log->Contains("=============== GAME UNPAUSED ==================="));
    EXPECT_EQ(SdkCount("AppOpenAd.Load") + SdkCount("AppOpenAd.Show"), 0u);
}

TEST_F(AdControllerStartTest, TheDeviceTierIsReportedTenRealSecondsAfterTheAdsStart) {
    auto& c = AddController(true);
    c.GetGameObject().AddComponent<kit::CorvelindAnalysisManager>();
    Run(0.1);
    ASSERT_GE(RunUntilCall("MobileAds.Initialize", 1, 1), 0);
    while (!log->Contains("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------") && runtime->realTime < 3) Run(0.02);
    // The loop above advances in steps of 0.02 s, so this moment trails the completion message by
    // little more than one step, well inside the 0.2 s tolerance used below.
    const double started = runtime->realTime;
    runtime->timeScale = 0;
    // Reads the recorded events afresh on each call, so it can be polled while time advances.
    auto reported = [this] {
        for (const auto& e : kittest::Events(engineAnalytics->File()))
            if (e.name == "Device_Settings") return true;
        return false;
    };
    // Stops just short of the ten seconds to show that the report is not early; the loop after it
    // then finds the actual moment in steps of 0.05 s.
    Run(9.8);
    EXPECT_FALSE(reported());
    while (!reported() && runtime->realTime < started + 11) Run(0.05);
    EXPECT_NEAR(runtime->realTime - started, 10.0, 0.2);
    EXPECT_EQ(kittest::Texts(kittest::Events(engineAnalytics->File())).back(), "Device_Settings:Type=NONE");
}

TEST_F(AdControllerStartTest, DeviceTieringFromTheShippedDocumentKeepsALowEndPhoneFromPreloading) {
    const auto file = engine::Resources::FindTemplate("AdController");
    ASSERT_TRUE(file);
    const auto text = engine::Resources::ReadFile(*file);
    ASSERT_TRUE(text);
    // Takes the settings text out of the shipped AdController template, so the test follows
    // whatever is delivered. A missing component or field leaves the string empty, and the
    // assertion below then ends the test.
    std::string document;
    const auto object = nlohmann::json::parse(*text);
    for (const auto& component : object.value("components", nlohmann::json::array()))
        if (component.value("type", "") == "AdController") document = component.value("jsonDefaultValue", "");
    ASSERT_FALSE(document.empty());

    auto phone = PhoneFacts();
    phone.systemMemoryMB = 1800;  // under the threshold of its Android version
    UseDevice(phone);
    auto& c = AddController(true);
    // Assigned before the clock runs, since the start takes its device settings from this text as
    // time advances.
    c.jsonDefaultValue = document;
    Run(7);
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_TRUE(log->Contains("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
    EXPECT_EQ(SdkCount("InterstitialAd.Load"), 0u);
    EXPECT_FALSE(c.canShowAds);
}

TEST_F(AdControllerStartTest, ADeviceSettingsDocumentThatIsNotOneLeavesTheSwitchesAndAdsRun) {
    auto& c = AddController(true);
    c.jsonDefaultValue = "{ not json";
    // Long enough for the first preload stage at about 2 s but not for the second at about 4 s,
    // hence a single unit in the list below.
    Run(3);
    EXPECT_TRUE(AdConstants::showInterstitialAd && !AdConstants::isLowEndDevice && !AdConstants::limitAds);
    EXPECT_EQ(LoadedUnits("InterstitialAd"), std::vector<std::string>{"unit/interstitial"});
}

// The shipped first scene holds a complete ad controller.
TEST_F(AdControllerStartTest, TheKitsFirstSceneCarriesTheControllerAndItsEditorData) {
    const auto file = engine::Resources::Find("scenes/KitStart.json");
    ASSERT_TRUE(file);
    const auto text = engine::Resources::ReadFile(*file);
    ASSERT_TRUE(text);
    LoadSceneText(*text, "KitStart");
    auto* c = Get<AdController>("AdController");
    ASSERT_NE(c, nullptr);
    // Goes through pointers to the fields so that no id is copied.
    for (const std::string* id : {&c->ANDROID_AppID, &c->ANDROID_Banner, &c->ANDROID_NativeBanner, &c->ANDROID_Static,
                                  &c->ANDROID_Interstitial, &c->ANDROID_Rewarded, &c->ANDROID_Rewarded_Interstitial,
                                  &c->ANDROID_OPEN_ADS})
        EXPECT_FALSE(id->empty());
    EXPECT_TRUE(c->useRemoteConfig && c->sendAdPaidEvents && c->showLogs);
    EXPECT_FALSE(c->remoteConfigJsonVariablsName.empty());
    // The handler must be the very component on the controller's own object, not merely some
    // analysis manager.
    EXPECT_EQ(c->analyticsHandler.Get(), Get<kit::CorvelindAnalysisManager>("AdController"));
    // Asserted, not just expected, because the next lines dereference the panel.
    ASSERT_TRUE(c->AdsCounterPanel);
    EXPECT_FALSE(c->AdsCounterPanel->ActiveSelf());
    EXPECT_EQ(c->AdsCounterPanel->Name(), "AdsCounterPanel");
}

}  // namespace
