/*
 * Drives the simulated ads SDK through loading, showing, rewards, failures and consent calls. Most
 * tests use synchronous delivery: a request is only queued, and Pump moves the SDK clock on and
 * raises whatever has fallen due, so exact times can be checked. A load gives an ad object, its
 * handlers are attached, and Show then queues its events. Outcomes such as fill or failure come
 * from the configuration, with rates of 0 and 1 making them certain. One test instead lets the SDK
 * run its own thread and waits for it, and others check the call log that the SDK keeps.
 */
#include "engine/services/ads/SimulatedAdsSdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <optional>

#include "AdsTestSupport.h"
#include "engine/services/analytics/JsonLinesFile.h"
#include "tests/common/TempFolder.h"

namespace engine::ads {
namespace {

using servicestest::EventRecorder;
using servicestest::TestAdsConfig;

class AdsSdkTest : public ::testing::Test {
protected:
    // Replaces the whole SDK, so its clock, call log and random draws start afresh. Ads from the
    // former SDK do not belong to the new one, so tests call this before they load.
    void Reset(const AdsSdkConfig& config) { sdk = std::make_unique<SimulatedAdsSdk>(config, DeliveryMode::Synchronous); }
    void SetUp() override { Reset(TestAdsConfig()); }

    // Loads an ad and pumps through the 0.2 s load latency, so the callback has run by the time
    // this returns. The result is null if the load gave no ad. The SDK clock is 0.2 s further on
    // afterwards, which counts in tests that add up times.
    std::shared_ptr<InterstitialAd> LoadInterstitial(const std::string& unit = "unit-interstitial") {
        std::shared_ptr<InterstitialAd> loaded;
        sdk->LoadInterstitialAd(unit, AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
            loaded = std::move(ad);
        });
        sdk->Pump(0.2);
        return loaded;
    }
    std::shared_ptr<RewardedAd> LoadRewarded() {
        std::shared_ptr<RewardedAd> loaded;
        // Capturing the local by reference works because Pump runs the callback before this method
        // returns.
        sdk->LoadRewardedAd("unit-rewarded", AdRequest{},
                            [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) { loaded = std::move(ad); });
        sdk->Pump(0.2);
        return loaded;
    }

    std::unique_ptr<SimulatedAdsSdk> sdk;
};

TEST_F(AdsSdkTest, InitializationReportsEachConfiguredAdapterAfterTheLatency) {
    auto config = TestAdsConfig();
    config.adapters[4].ready = false;
    config.adapters[4].description = "Timeout.";
    Reset(config);
    std::optional<InitializationStatus> status;
    sdk->Initialize([&](const InitializationStatus& s) { status = s; });
    // The two pumps add up to the configured 0.1 s: nothing may arrive at half of it, and the
    // status must be there at the end.
    sdk->Pump(0.05);
    EXPECT_FALSE(status) << "completion comes after the configured latency";
    sdk->Pump(0.05);
    ASSERT_TRUE(status);
    EXPECT_TRUE(sdk->IsInitialized());
    const auto& map = status->GetAdapterStatusMap();
    // Equal sizes together with a lookup of each class name show that the map holds the configured
    // adapters and no others.
    ASSERT_EQ(map.size(), config.adapters.size());
    for (const auto& adapter : config.adapters) {
        ASSERT_TRUE(map.count(adapter.className)) << adapter.className;
        EXPECT_EQ(map.at(adapter.className).initializationState,
                  adapter.ready ? AdapterState::Ready : AdapterState::NotReady);
    }
    EXPECT_EQ(map.at(config.adapters[4].className).description, "Timeout.");
}

TEST_F(AdsSdkTest, RequestConfigurationAndTheEightConsentCallsAreRecorded) {
    RequestConfiguration request;
    request.testDeviceIds = {"SIMULATOR", "DEVICE-1"};
    sdk->SetRequestConfiguration(request);
    EXPECT_EQ(sdk->GetRequestConfiguration().testDeviceIds, request.testDeviceIds);
    EXPECT_EQ(sdk->GetRequestConfiguration().tagForChildDirectedTreatment,
              RequestConfiguration::TagForChildDirectedTreatment::Unspecified);
    auto configCalls = sdk->Calls().CallsNamed("MobileAds.SetRequestConfiguration");
    ASSERT_EQ(configCalls.size(), 1u);
    // The two device ids are joined by a space into one argument.
    EXPECT_EQ(configCalls[0].args, (std::vector<std::string>{"-1", "-1", "", "SIMULATOR DEVICE-1"}));

    auto& adapters = sdk->Adapters();
    adapters.SetGdprStatus(true, "v1.0.0");
    adapters.AddGdprDataUseConsent(MediationAdapters::DataUseConsent::Behavioral);
    adapters.SetHasUserConsent(true);
    adapters.SetConsent(true);
    // The entries are recorded as key=value in key order, so gdpr comes before
    // gdpr_consent_available although it is passed second here.
    adapters.UpdateGdprConsent({{"gdpr_consent_available", "true"}, {"gdpr", "1"}});
    adapters.SetConsentMetadata("consent", true);
    adapters.SetConsentStatus(true);
    adapters.SetGdprConsent(1);

    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"SetGdprStatus", {"true", "v1.0.0"}},
        {"AddGdprDataUseConsent", {"1"}},
        {"SetHasUserConsent", {"true"}},
        {"SetConsent", {"true"}},
        {"UpdateGdprConsent", {"gdpr=1", "gdpr_consent_available=true"}},
        {"SetConsentMetadata", {"consent", "true"}},
        {"SetConsentStatus", {"true"}},
        {"SetGdprConsent", {"1"}},
    };
    // The expected calls stand in the order of the configured mediation adapters: call i must
    // carry the name of adapter i as its first argument. Reordering either list breaks the
    // pairing.
    const auto names = TestAdsConfig().mediationAdapters;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto calls = sdk->Calls().CallsNamed("MediationAdapter." + expected[i].first);
        ASSERT_EQ(calls.size(), 1u) << expected[i].first;
        std::vector<std::string> args = expected[i].second;
        args.insert(args.begin(), names[i]);
        EXPECT_EQ(calls[0].args, args) << "network " << i + 1;
    }
}

// One load and its expected outcome. A fillRate of 1 or 0 decides the draw for certain, and an
// empty errors list leaves the configured one in place.
struct LoadCase {
    const char* name;
    double fillRate;
    std::vector<AdsSdkConfig::LoadError> errors;
    std::string unit;
    bool online;
    std::optional<int> errorCode;  // nothing: the load fills
    std::string errorMessage;
};

TEST_F(AdsSdkTest, LoadOutcomesForEveryFullScreenFormat) {
    const std::vector<LoadCase> cases = {
        {"fills", 1, {}, "unit", true, std::nullopt, ""},
        {"no fill", 0, {{3, "No fill.", 1}}, "unit", true, 3, "No fill."},
        {"configured error", 0, {{0, "Internal error.", 1}}, "unit", true, 0, "Internal error."},
        {"empty unit id", 1, {}, "", true, AdError::InvalidRequest, "Invalid request: the ad unit id is empty."},
        {"offline", 1, {}, "unit", false, AdError::NetworkError, "Network error."},
    };
    for (const auto& c : cases) {
        for (const auto format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial, AdFormat::AppOpen}) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::string(AdFormatClass(format)));
            auto config = TestAdsConfig();
            config.Of(format).fillRate = c.fillRate;
            if (!c.errors.empty()) config.Of(format).loadErrors = c.errors;
            // A new SDK for each case and format, so the call count of 1 and the times below start
            // from zero.
            Reset(config);
            // The value is copied into the lambda, so the check stored in the SDK does not depend
            // on the loop variable.
            sdk->SetNetworkCheck([online = c.online] { return online; });

            int results = 0;
            bool gotAd = false;
            std::optional<AdError> error;
            // Generic, because each format hands over its own ad type. Counting the results also
            // catches a callback that runs twice.
            auto take = [&](auto ad, std::optional<AdError> e) {
                ++results;
                gotAd = ad != nullptr;
                error = e;
                if (ad) {
                    EXPECT_EQ(ad->AdUnitId(), c.unit);
                }
            };
            switch (format) {
                case AdFormat::Interstitial: sdk->LoadInterstitialAd(c.unit, {}, take); break;
                case AdFormat::Rewarded: sdk->LoadRewardedAd(c.unit, {}, take); break;
                case AdFormat::RewardedInterstitial: sdk->LoadRewardedInterstitialAd(c.unit, {}, take); break;
                default: sdk->LoadAppOpenAd(c.unit, {}, take); break;
            }
            // The call is logged at the request itself, before any time has passed.
            EXPECT_EQ(sdk->Calls().Count(std::string(AdFormatClass(format)) + ".Load"), 1u);
            // 0.19 s is just short of the 0.2 s latency; the next 0.01 s reaches it.
            sdk->Pump(0.19);
            EXPECT_EQ(results, 0) << "the result comes after the load latency";
            sdk->Pump(0.01);
            ASSERT_EQ(results, 1);
            // Tests whether a code is expected, not its value: the configured error has code 0 and
            // is still an error.
            EXPECT_EQ(gotAd, !c.errorCode);
            ASSERT_EQ(error.has_value(), c.errorCode.has_value());
            if (error) {
                EXPECT_EQ(error->code, *c.errorCode);
                EXPECT_EQ(error->message, c.errorMessage);
                EXPECT_EQ(error->domain, AdError::LoadDomain);
            }
        }
    }
}

TEST_F(AdsSdkTest, AShownInterstitialRaisesItsEventsInOrderAndPaysWithItsAdapter) {
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    ASSERT_TRUE(ad->CanShowAd());
    ASSERT_TRUE(ad->GetResponseInfo());
    EXPECT_EQ(ad->GetResponseInfo()->GetMediationAdapterClassName(), "engine.ads.mediation.Network2Adapter");
    EventRecorder events;
    events.Attach(*ad);

    ad->Show();
    EXPECT_TRUE(events.Events().empty()) << "events come later, not inside Show";
    EXPECT_FALSE(ad->CanShowAd()) << "a shown ad cannot be shown again";
    // The show latency is 0.01 s; opening, impression and payment all fall due at that moment and
    // must keep this order.
    sdk->Pump(0.01);
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"opened", "impression", "paid 4000 USD Precise"}));
    auto onScreen = sdk->AdOnScreen();
    ASSERT_TRUE(onScreen);
    EXPECT_EQ(onScreen->format, AdFormat::Interstitial);
    EXPECT_EQ(onScreen->adapter, "engine.ads.mediation.Network2Adapter");
    // The ad stays up for 1 s after opening at 0.01, so it closes at 1.01. At 0.91 there is no new
    // event, and the next pump, to 1.11, passes the close.
    sdk->Pump(0.9);
    EXPECT_EQ(events.Events().size(), 3u);
    sdk->Pump(0.2);
    EXPECT_EQ(events.Events().back(), "closed");
    EXPECT_FALSE(sdk->AdOnScreen());
    EXPECT_EQ(sdk->Calls().Count("InterstitialAd.Show"), 1u);
}

TEST_F(AdsSdkTest, RewardComesAtItsTimeAfterOpeningEvenWhenThatIsAfterTheClose) {
    auto config = TestAdsConfig();
    config.Of(AdFormat::Rewarded).displaySeconds = 0.3;  // closes before the reward time of 0.5
    Reset(config);
    auto ad = LoadRewarded();
    ASSERT_TRUE(ad);
    EventRecorder events;
    events.Attach(*ad);
    std::optional<Reward> reward;
    // The reward is noted among the other events, so its place after the close can be checked.
    ad->Show([&](const Reward& r) {
        reward = r;
        events.Add("reward");
    });
    sdk->Pump(0.35);  // opened at 0.01, closed at 0.31
    EXPECT_FALSE(reward);
    EXPECT_EQ(events.Events().back(), "closed");
    // Now 0.55 s after Show.
    sdk->Pump(0.2);  // the reward at 0.51
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->type, "Coins");
    EXPECT_DOUBLE_EQ(reward->amount, 10);
    EXPECT_EQ(events.Events().back(), "reward");
    EXPECT_EQ(ad->GetRewardItem().type, "Coins");
}

TEST_F(AdsSdkTest, TheCloseControlEndsAnAdThatWaitsForItAndAnEarlyCloseEarnsNoReward) {
    auto config = TestAdsConfig();
    config.Of(AdFormat::Rewarded).displaySeconds = -1;  // stays until the user closes it
    Reset(config);
    auto ad = LoadRewarded();
    ASSERT_TRUE(ad);
    EventRecorder events;
    events.Attach(*ad);
    bool rewarded = false;
    ad->Show([&](const Reward&) { rewarded = true; });
    // Show has been called, but the show latency has not passed, so there is no ad to close yet.
    EXPECT_FALSE(sdk->CloseAdOnScreen()) << "nothing is on screen before it opens";
    sdk->Pump(0.2);
    ASSERT_TRUE(sdk->AdOnScreen());
    // Far beyond the reward time of 0.5 s, so the first ad earns its reward while it stays open.
    sdk->Pump(100);
    EXPECT_TRUE(sdk->AdOnScreen()) << "no close without the control";
    EXPECT_TRUE(rewarded) << "watched long enough";

    // Loading goes on while another ad is on screen; only showing would be refused.
    auto second = LoadRewarded();
    ASSERT_TRUE(second);
    EventRecorder secondEvents;
    secondEvents.Attach(*second);
    bool secondRewarded = false;
    ASSERT_TRUE(sdk->CloseAdOnScreen());
    // The close is queued rather than raised inside CloseAdOnScreen. A pump of no time at all is
    // enough to deliver it, and the second ad can then be shown.
    sdk->Pump(0);
    EXPECT_EQ(events.Events().back(), "closed");
    second->Show([&](const Reward&) { secondRewarded = true; });
    // 0.01 s until it opens, then 0.2 s on screen.
    sdk->Pump(0.01 + 0.2);
    ASSERT_TRUE(sdk->ClickAdOnScreen());
    ASSERT_TRUE(sdk->CloseAdOnScreen());  // 0.2 s in, before the reward time
    // Well past the reward time. Unlike an ad whose display time runs out, one closed early by the
    // user loses the reward that was still to come.
    sdk->Pump(5);
    EXPECT_FALSE(secondRewarded);
    EXPECT_EQ(secondEvents.Events(),
              (std::vector<std::string>{"opened", "impression", "paid 4000 USD Precise", "clicked", "closed"}));
}

// Each case first brings the SDK or the ad into a state that forbids showing, then tries to show
// the ad. The attempt must raise one failure event with the right code and none of the events of a
// real show.
TEST_F(AdsSdkTest, ShowsThatCannotHappenFailWithTheirError) {
    struct Case {
        const char* name;
        std::function<void(SimulatedAdsSdk&, InterstitialAd&, InterstitialAd& other)> before;
        int code;
    };
    const std::vector<Case> cases = {
        {"already shown",
         [](SimulatedAdsSdk& sdk, InterstitialAd& ad, InterstitialAd&) {
             ad.Show();
             // Long enough for the first show to open and close, so its events are over before the
             // recorder is attached and the screen is free again.
             sdk.Pump(2);
         },
         AdError::AdReused},
        {"expired", [](SimulatedAdsSdk& sdk, InterstitialAd&, InterstitialAd&) { sdk.Pump(100); }, AdError::AdExpired},
        {"destroyed", [](SimulatedAdsSdk&, InterstitialAd& ad, InterstitialAd&) { ad.Destroy(); }, AdError::AdNotReady},
        {"another ad on screen",
         [](SimulatedAdsSdk& sdk, InterstitialAd&, InterstitialAd& other) {
             other.Show();
             // Passes the show latency, so the other ad is really on screen; it stays there for 1
             // s, which covers the attempt below.
             sdk.Pump(0.01);
         },
         AdError::AnotherAdShowing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts afresh, as the cases before leave ads shown or the clock far ahead.
        Reset(TestAdsConfig());
        auto ad = LoadInterstitial("a");
        auto other = LoadInterstitial("b");
        ASSERT_TRUE(ad && other);
        c.before(*sdk, *ad, *other);
        // The ad itself is fine while another one is on screen.
        EXPECT_EQ(ad->CanShowAd(), c.code == AdError::AnotherAdShowing);
        EventRecorder events;
        events.Attach(*ad);
        std::optional<AdError> error;
        // The recorder keeps a text of the failure; this second handler keeps the error itself so
        // its domain can be checked.
        ad->onAdFullScreenContentFailed.Add([&](const AdError& e) { error = e; });
        ad->Show();
        sdk->Pump(0.01);
        // Comparing the whole list also shows that no opened or paid event slipped in.
        EXPECT_EQ(events.Events(), (std::vector<std::string>{"failed " + std::to_string(c.code)}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, AdError::ShowDomain);
    }
}

TEST_F(AdsSdkTest, AConfiguredShowFailureUsesTheAdUp) {
    auto config = TestAdsConfig();
    // A rate of 1 makes each show fail, so the outcome does not depend on the draw.
    config.Of(AdFormat::Interstitial).showFailureRate = 1;
    config.Of(AdFormat::Interstitial).showErrorCode = 7;
    config.Of(AdFormat::Interstitial).showErrorMessage = "Mediation show error.";
    Reset(config);
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    std::optional<AdError> error;
    ad->onAdFullScreenContentFailed.Add([&](const AdError& e) { error = e; });
    ad->Show();
    sdk->Pump(0.01);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 7);
    EXPECT_EQ(error->message, "Mediation show error.");
    EXPECT_FALSE(ad->CanShowAd()) << "a failed show leaves the ad unusable";
    EXPECT_FALSE(sdk->AdOnScreen());
}

// With a fill rate of one half the outcome of a load depends on the random draws. Two SDKs with
// the same configuration must give the same pattern, and loads of another format must not shift
// it.
TEST_F(AdsSdkTest, TheSameSeedGivesTheSameOutcomesAndFormatsDrawIndependently) {
    auto config = TestAdsConfig();
    config.Of(AdFormat::Interstitial).fillRate = 0.5;
    config.Of(AdFormat::Rewarded).fillRate = 0.5;
    // Builds a new SDK, so the draws begin again from the seed, and writes F for a filled load and
    // - for an empty one.
    auto run = [&](bool withRewardedLoads) {
        SimulatedAdsSdk local(config, DeliveryMode::Synchronous);
        std::string pattern;
        for (int i = 0; i < 24; ++i) {
            local.LoadInterstitialAd("unit", {}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
                pattern += ad ? 'F' : '-';
            });
            if (withRewardedLoads) local.LoadRewardedAd("unit", {}, [](auto, auto) {});
            // Delivers this round's loads before the next, so the letters stand in the order of
            // the requests.
            local.Pump(0.2);
        }
        return pattern;
    };
    const std::string first = run(false);
    EXPECT_EQ(first, run(false));
    EXPECT_EQ(first, run(true)) << "rewarded loads must not move the interstitial's draws";
    // Both outcomes must occur; a pattern of one letter would make the equalities above prove
    // nothing.
    EXPECT_NE(first.find('F'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

TEST(AdsSdkThreadTest, CallbacksComeOnTheSdkThreadAndMayCallBackIntoIt) {
    auto config = TestAdsConfig();
    // The SDK keeps its own time here and nothing is pumped, so short delays keep the waiting
    // short.
    for (auto& f : config.formats) {
        f.loadLatencySeconds = 0.005;
        f.showLatencySeconds = 0.001;
        f.displaySeconds = 0.01;
    }
    config.Of(AdFormat::Interstitial).paid = AdsSdkConfig::Paid{25000, 25000, "EUR", PaidPrecision::Estimated};
    SimulatedAdsSdk sdk(config);  // own thread
    const auto mainThread = std::this_thread::get_id();

    EventRecorder events;
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<InterstitialAd> held;
    std::thread::id loadThread;
    std::atomic<int> reloads{0};
    sdk.LoadInterstitialAd("unit", {}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
        // held and loadThread are written on the SDK's thread and read on the main one, so both
        // sides take the mutex. Attaching the recorder before the lock is released means that no
        // event of the later Show can be missed.
        std::lock_guard lock(mutex);
        loadThread = std::this_thread::get_id();
        held = ad;
        events.Attach(*ad);
        // As a kit does on close: the next load is asked for from the SDK's own thread.
        ad->onAdFullScreenContentClosed.Add([&] {
            // Calls into the SDK from inside one of its own callbacks. An SDK that kept a plain
            // lock while raising events would block itself here.
            sdk.LoadInterstitialAd("unit", {}, [&](auto next, auto) {
                // Runs without the mutex, hence the atomic counter.
                if (next) ++reloads;
                changed.notify_all();
            });
        });
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a load that finished before the wait began, and the limit
        // turns a lost callback into a failure rather than a hang.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return held != nullptr; }));
        EXPECT_NE(loadThread, mainThread);
    }
    held->Show();
    // Idle has to include the load asked for on close, or the count below could still be 0.
    ASSERT_TRUE(sdk.WaitUntilIdle(5));
    EXPECT_EQ(reloads.load(), 1);
    EXPECT_EQ(events.Events(),
              (std::vector<std::string>{"opened", "impression", "paid 25000 EUR Estimated", "closed"}));
    for (const auto& thread : events.Threads()) EXPECT_NE(thread, mainThread);
}

// The ad is held by shared_ptr and lives on after its SDK. Showing it then must do nothing: no
// event and no access to the SDK that is gone.
TEST(AdsSdkLifetimeTest, AdsOutlivingTheSdkAreInert) {
    std::shared_ptr<InterstitialAd> ad;
    {
        SimulatedAdsSdk sdk(TestAdsConfig(), DeliveryMode::Synchronous);
        sdk.LoadInterstitialAd("unit", {}, [&](auto loaded, auto) { ad = loaded; });
        sdk.Pump(0.2);
        ASSERT_TRUE(ad);
        ad->Show();  // its events are still queued when the SDK goes
    }
    bool raised = false;
    ad->onAdFullScreenContentOpened.Add([&] { raised = true; });
    // The handler was added after the SDK had gone, so the flag could only be set by an event
    // raised from here on.
    ad->Show();
    EXPECT_FALSE(raised);
}

}  // namespace
}  // namespace engine::ads

namespace engine::ads {
namespace {

// Another process (an end-to-end test) reads what the SDK was asked and what it paid from the
// mirrored call log: every call in order, on the SDK clock, the paid values with them.
TEST_F(AdsSdkTest, PaidEventsAreRecordedAndTheCallLogIsMirroredToAFile) {
    test::TempFolder temp;
    const auto file = temp / "ads_sdk_calls.jsonl";
    // Set before the calls of this test, so lines in the file and calls in memory pair up by
    // index.
    sdk->RecordCallsTo(file);
    auto banner = sdk->CreateBannerView("unit-banner", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd({});
    // Takes the clock to 0.3 s, by which time the banner has loaded and been paid; the sum at the
    // end starts from this value.
    sdk->Pump(0.3);
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    ad->Show();
    sdk->Pump(0.05);

    ASSERT_EQ(sdk->Calls().Count("BannerView.Paid"), 1u);
    ASSERT_EQ(sdk->Calls().Count("InterstitialAd.Paid"), 1u);
    EXPECT_EQ(sdk->Calls().CallsNamed("InterstitialAd.Paid")[0].args,
              (std::vector<std::string>{"unit-interstitial", "4000", "USD", "Precise"}));

    const auto lines = engine::JsonLinesFile::ReadAll(file);
    const auto calls = sdk->Calls().Calls();
    // Checked with ASSERT, since the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), calls.size());
    double previous = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].at("call"), calls[i].name);
        EXPECT_EQ(lines[i].at("args").get<std::vector<std::string>>(), calls[i].args);
        EXPECT_GE(lines[i].at("time").get<double>(), previous) << "in the order of the calls, on the SDK clock";
        previous = lines[i].at("time").get<double>();
    }
    // The time written is the moment the event fell due, 0.51, not the 0.55 that the last pump
    // reached.
    EXPECT_NEAR(previous, 0.51, 1e-6) << "the interstitial's paid event: 0.3 + 0.2 load + 0.01 show";
}

}  // namespace
}  // namespace engine::ads

namespace engine::ads {
namespace {

// The odd results a real SDK gives now and then, asked for by the configuration.
struct OddResult {
    // The name becomes part of the test's name. The rate points to the format member that brings
    // the odd result about, and the three flags say what the load callback should then receive: an
    // ad, an error, and response information on the ad.
    const char* name;
    double AdsSdkConfig::Format::*rate;
    bool ad;
    bool error;
    bool response;
};

class AdsSdkOddResults : public ::testing::TestWithParam<OddResult> {};

TEST_P(AdsSdkOddResults, LoadsComeBackAsConfigured) {
    const OddResult odd = GetParam();
    auto config = servicestest::TestAdsConfig();
    // Sets the chosen member through its pointer, for both formats used below. At a rate of 1 the
    // odd result is certain.
    for (auto format : {AdFormat::Interstitial, AdFormat::Banner}) config.Of(format).*odd.rate = 1;
    SimulatedAdsSdk sdk(config, DeliveryMode::Synchronous);

    bool called = false;
    std::shared_ptr<InterstitialAd> ad;
    std::optional<AdError> error;
    sdk.LoadInterstitialAd("unit", AdRequest{}, [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError> e) {
        called = true;
        ad = std::move(a);
        error = std::move(e);
    });
    sdk.Pump(1);
    // Tells an empty result from no result: with neither ad nor error, the callback must still
    // have run.
    ASSERT_TRUE(called);
    EXPECT_EQ(ad != nullptr, odd.ad);
    EXPECT_EQ(error.has_value(), odd.error);
    // Response information can only be asked of an ad, so the flag does not matter for the case
    // without one.
    if (ad) {
        EXPECT_EQ(ad->GetResponseInfo() != nullptr, odd.response);
    }

    // A banner knows only the missing response information; it loads either way.
    auto banner = sdk.CreateBannerView("banner", AdSize::Banner(), AdPosition::Top);
    bool loaded = false;
    banner->onBannerAdLoaded.Add([&] { loaded = true; });
    banner->LoadAd(AdRequest{});
    sdk.Pump(1);
    EXPECT_TRUE(loaded);
    // Compares member pointers: the information is missing only in the run that raised
    // noResponseInfoRate, and the other two rates leave the banner untouched.
    EXPECT_EQ(banner->GetResponseInfo() != nullptr, odd.rate != &AdsSdkConfig::Format::noResponseInfoRate);
}

// Runs the test once for each odd result. GoogleTest takes only letters, digits and underscores in
// these names, so the name fields hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Results, AdsSdkOddResults,
    ::testing::Values(OddResult{"NeitherAdNorError", &AdsSdkConfig::Format::emptyResultRate, false, false, false},
                      OddResult{"AdWithAnError", &AdsSdkConfig::Format::adWithErrorRate, true, true, true},
                      OddResult{"NoResponseInformation", &AdsSdkConfig::Format::noResponseInfoRate, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Three different values, so that members read into each other's place would be noticed.
TEST(AdsSdkConfigOddResults, AreReadFromTheFile) {
    auto config = AdsSdkConfig::Parse(
        R"({"formats": {"appOpen": {"emptyResultRate": 0.1, "adWithErrorRate": 0.2, "noResponseInfoRate": 0.3}}})", "test");
    const auto& f = config.Of(AdFormat::AppOpen);
    EXPECT_DOUBLE_EQ(f.emptyResultRate, 0.1);
    EXPECT_DOUBLE_EQ(f.adWithErrorRate, 0.2);
    EXPECT_DOUBLE_EQ(f.noResponseInfoRate, 0.3);
}

}  // namespace
}  // namespace engine::ads
