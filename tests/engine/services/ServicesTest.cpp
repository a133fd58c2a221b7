#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/storage/Settings.h"
#include "tests/engine/services/ServicesTestSupport.h"
#include "tests/common/SceneFixture.h"
#include "tests/common/TestHttpServer.h"

namespace {

using engine::DeliveryMode;
using engine::HttpClient;
using engine::RemoteConfig;
using engine::Services;
using testing_support::InstallTestServices;
using testing_support::TestServicesOptions;
namespace ads = engine::ads;

class ServicesTest : public testing_support::SceneFixture {
protected:
    TestServicesOptions Options() {
        TestServicesOptions o;
        o.folder = servicesFolder.Path();
        return o;
    }
    // Loads one interstitial and records "<name> filled" or "<name> failed <code>" with the time.
    void Load(const std::string& name) {
        Services::Current().Ads().LoadInterstitialAd(
            "unit", {}, [this, name](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::AdError> error) {
                events.push_back(name + (ad ? " filled" : " failed " + std::to_string(error ? error->code : -1)));
                times.push_back(runtime->realTime);
            });
    }
    std::vector<std::string> events;
    std::vector<double> times;
};

TEST_F(ServicesTest, TheInstalledSetIsWhatEveryEntryPointReaches) {
    TestServicesOptions o = Options();
    o.remoteSource = "first.json";
    auto views = InstallTestServices(*runtime, o);
    EXPECT_EQ(&Services::Current(), views.set);
    EXPECT_EQ(&Services::Current().Ads(), views.ads);
    EXPECT_EQ(&Services::Current().Device(), views.device);
    EXPECT_EQ(&HttpClient::Shared(), views.http);
    EXPECT_EQ(&RemoteConfig::DefaultInstance(), views.remote);

    // A replaced remote client is the one reached; dropping it gives back the run's own source.
    engine::RemoteConfigOptions other;
    other.source = "second.json";
    other.http = views.http;
    RemoteConfig::SetDefaultInstance(std::make_unique<RemoteConfig>(other));
    EXPECT_EQ(RemoteConfig::DefaultInstance().Source(), "second.json");
    RemoteConfig::SetDefaultInstance(nullptr);
    EXPECT_EQ(RemoteConfig::DefaultInstance().Source(), "first.json");

    // A second set replaces the first whole.
    auto again = InstallTestServices(*runtime, Options());
    EXPECT_EQ(&Services::Current(), again.set);
    EXPECT_EQ(&Services::Current().Ads(), again.ads);
}

TEST_F(ServicesTest, ARuntimeGivenNoSetGetsThePlatformDefault) {
    engine::Runtime bare;
    EXPECT_FALSE(bare.HasServices());
    auto* set = dynamic_cast<Services*>(&bare.Services());
    ASSERT_NE(set, nullptr);
    EXPECT_NE(dynamic_cast<ads::SimulatedAdsSdk*>(&set->Ads()), nullptr);
    EXPECT_EQ(set->Options().delivery, DeliveryMode::Synchronous);
}

// Headless, simulated latencies pass on the runtime's real clock and the frame loop delivers.
TEST_F(ServicesTest, SynchronousCallbacksArriveOnTheFrameTheyFallDueIn) {
    TestServicesOptions o = Options();
    o.ads.Of(ads::AdFormat::Interstitial).loadLatencySeconds = 0.5;
    InstallTestServices(*runtime, o);
    const double asked = runtime->realTime;
    Load("a");
    Step(0.45);
    EXPECT_TRUE(events.empty()) << "delivered before its latency passed";
    Step(0.1);
    ASSERT_EQ(events, std::vector<std::string>{"a filled"});
    EXPECT_GE(times[0] - asked, 0.5 - 1e-9);
    EXPECT_LT(times[0] - asked, 0.5 + runtime->Options().fixedStep + 1e-9);
}

// Within one frame, callbacks of different SDKs run in the order they fell due.
TEST_F(ServicesTest, CallbacksOfSeveralSdksRunInDueOrder) {
    TestServicesOptions o = Options();
    o.ads.Of(ads::AdFormat::Interstitial).loadLatencySeconds = 0.3;
    o.consent.updateLatencySeconds = 0.2;
    auto views = InstallTestServices(*runtime, o);
    Load("ad");
    views.consent->RequestConsentInfoUpdate({}, [this](std::optional<engine::consent::FormError>) {
        events.push_back("consent");
        Load("after consent");  // falls due at 0.5, after the ad's 0.3
    });
    Step(0.7);
    EXPECT_EQ(events, (std::vector<std::string>{"consent", "ad filled", "after consent filled"}));
}

TEST_F(ServicesTest, OneLongFrameStillDeliversInDueOrder) {
    TestServicesOptions o = Options();
    o.ads.Of(ads::AdFormat::Interstitial).loadLatencySeconds = 0.3;
    o.consent.updateLatencySeconds = 0.2;
    auto views = InstallTestServices(*runtime, o);
    Load("ad");
    views.consent->RequestConsentInfoUpdate({}, [this](std::optional<engine::consent::FormError>) {
        events.push_back("consent");
        Load("after consent");
    });
    // Nothing moves the runtime; the set is driven as the frame loop drives it, by one second.
    runtime->realTime += 1.0;
    views.set->OnFrame(*runtime);
    EXPECT_EQ(events, (std::vector<std::string>{"consent", "ad filled", "after consent filled"}));
}

// The ads SDK asks the network as HTTP last found it: loads fail once a transfer could not get
// through, and fill again once a server answered.
TEST_F(ServicesTest, LoadsFailWhileHttpFindsTheNetworkDown) {
    auto views = InstallTestServices(*runtime, Options());
    const int offline = ads::AdsSdkConfig::Default().offlineErrorCode;
    Load("before any transfer");
    Step(1);

    int closedPort;
    {
        test::TestHttpServer gone;
        closedPort = gone.Port();
    }
    bool done = false;
    views.http->Get("http://127.0.0.1:" + std::to_string(closedPort) + "/", 5,
                    [&](const engine::HttpRequest&) { done = true; });
    for (int i = 0; i < 300 && !done; ++i) {
        views.http->Wait(10);
        Frames(1);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(views.http->LastReachability(), HttpClient::Reachability::Unreachable);
    Load("offline");
    Step(1);

    test::TestHttpServer server;
    server.Route("/", {});
    done = false;
    views.http->Get(server.Url("/"), 5, [&](const engine::HttpRequest&) { done = true; });
    for (int i = 0; i < 300 && !done; ++i) {
        views.http->Wait(10);
        Frames(1);
    }
    ASSERT_TRUE(done);
    Load("online");
    Step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"before any transfer filled", "offline failed " + std::to_string(offline),
                                                "online filled"}));
}

TEST_F(ServicesTest, BeforeAnyTransferTheDevicesReachabilityDecides) {
    TestServicesOptions o = Options();
    o.device->internetReachability = engine::NetworkReachability::NotReachable;
    InstallTestServices(*runtime, o);
    Load("no network");
    Step(1);
    EXPECT_EQ(events, std::vector<std::string>{"no network failed " +
                                               std::to_string(engine::ads::AdsSdkConfig::Default().offlineErrorCode)});
}

}  // namespace

namespace {

using engine::Settings;
namespace consent = engine::consent;

// The remote switches the game and the kit read, with what the shipped default gives them.
TEST_F(ServicesTest, TheShippedRemoteDefaultHoldsEverySwitch) {
    const std::map<std::string, bool> shipped = {
        {"First_Time_AppOpen", true},  {"Play_Button_Ad", true},     {"Home_Button_Ad", true},
        {"Restart_Button_Ad", true},   {"Pause_Button_Ad", true},    {"AdAfterTimer_Freeplay_AdActive", true},
        {"ChangeFreeplayAdTimeTo_60Sec", false}, {"Banner_Ad_Active", true}, {"BigBanner_Ad_Active", true},
        {"AppOpen_Ad_Active", true},
    };
    TestServicesOptions o = Options();
    o.remoteSource = servicestest::Asset("remote_config.json").string();
    auto views = InstallTestServices(*runtime, o);
    for (const auto& [key, on] : shipped) EXPECT_FALSE(views.remote->GetBool(key)) << key << " before activation";

    auto fetch = views.remote->FetchAsync(std::chrono::seconds(0));
    for (int i = 0; i < 200 && !fetch.IsDone(); ++i) Frames(1);
    ASSERT_TRUE(fetch.IsCompleted()) << fetch.Error();
    auto activate = views.remote->ActivateAsync();
    for (int i = 0; i < 200 && !activate.IsDone(); ++i) Frames(1);
    ASSERT_TRUE(activate.IsCompleted());
    const auto values = views.remote->AllValues();
    for (const auto& [key, on] : shipped) {
        ASSERT_TRUE(values.count(key)) << key << " is not shipped";
        EXPECT_EQ(values.at(key).AsString(), on ? "true" : "false") << key;
    }
}

// Consent given in one run is known to the next: the consent SDK of the set answers Obtained
// without a form.
// An asset root given first (the app's --assets) may hold an SDK configuration of its own: it
// replaces the shipped one whole, what it leaves out takes the built-in defaults, and the log
// names the file each simulated SDK was built from.
TEST_F(ServicesTest, AnSdkConfigurationInAnAssetRootGivenFirstIsUsedWholeAndNamedInTheLog) {
    test::TempFolder overlay;
    std::filesystem::create_directories(overlay / "services");
    std::ofstream(overlay / "services" / "ads_sdk.json") << R"({"formats": {"interstitial": {"fillRate": 0}}})";
    const auto roots = engine::Resources::Roots();
    const auto shippedConsent = engine::Resources::Find("services/consent.json");
    ASSERT_TRUE(shippedConsent);
    engine::ServicesOptions so;
    so.analyticsFolder = servicesFolder.Path();
    engine::LogCapture log;

    engine::Resources::AddRootFirst(overlay.Path());
    runtime->SetServices(Services::Simulated(so));
    engine::Resources::SetRoots(roots);
    EXPECT_TRUE(log.Contains("ads SDK configuration: " + (overlay / "services" / "ads_sdk.json").string()))
        << testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Contains("consent SDK configuration: " + shippedConsent->string()))
        << "the overlay has none: the shipped one";
    dynamic_cast<engine::SimulatedDeviceInfo&>(Services::Current().Device())
        .SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Load("overlay");
    Step(1);
    const auto defaults = ads::AdsSdkConfig::Default().Of(ads::AdFormat::Interstitial);
    EXPECT_EQ(events, (std::vector<std::string>{"overlay failed " + std::to_string(ads::AdError::NoFill)}));
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], defaults.loadLatencySeconds, 0.05) << "the shipped latency does not apply";
}

TEST_F(ServicesTest, ConsentObtainedInOneRunIsKeptForTheNext) {
    Settings::DeleteAll();
    const auto file = servicesFolder / "consent.json";
    std::ofstream(file) << R"({"region": "EEA", "updateLatencySeconds": 0.1, "formLoadLatencySeconds": 0.1,
                               "userDecisionSeconds": 0.5, "userChoice": "Accept"})";
    engine::ServicesOptions so;
    so.consentConfig = file;
    so.analyticsFolder = servicesFolder.Path();

    auto update = [this] {
        bool done = false;
        Services::Current().Consent().RequestConsentInfoUpdate({}, [&](std::optional<consent::FormError>) { done = true; });
        for (int i = 0; i < 100 && !done; ++i) Frames(1);
        ASSERT_TRUE(done);
    };

    runtime->SetServices(Services::Simulated(so));
    update();
    ASSERT_EQ(Services::Current().Consent().GetConsentStatus(), consent::ConsentState::Required);
    bool dismissed = false;
    Services::Current().Consent().LoadConsentForm(
        [&](std::shared_ptr<consent::ConsentForm> form, std::optional<consent::FormError>) {
            ASSERT_TRUE(form);
            form->Show([&](std::optional<consent::FormError>) { dismissed = true; });
        });
    for (int i = 0; i < 200 && !dismissed; ++i) Frames(1);
    ASSERT_TRUE(dismissed);
    Frames(1);
    ASSERT_EQ(Services::Current().Consent().GetConsentStatus(), consent::ConsentState::Obtained);
    EXPECT_EQ(Settings::GetString(Services::ConsentStatusKey), "Obtained");

    // The next run: a fresh set over the same stored settings.
    runtime->SetServices(Services::Simulated(so));
    update();
    EXPECT_EQ(Services::Current().Consent().GetConsentStatus(), consent::ConsentState::Obtained);

    // Forgetting the consent forgets it for later runs too.
    Services::Current().Consent().Reset();
    Frames(1);
    EXPECT_FALSE(Settings::HasKey(Services::ConsentStatusKey));
    Settings::DeleteAll();
}

}  // namespace

namespace {

struct MemoryWatcher : engine::Component {
    int warnings = 0;
    std::thread::id thread;
    void OnLowMemory() override {
        ++warnings;
        thread = std::this_thread::get_id();
    }
};

// The operating system asks on a thread of its own; the warning comes at the next frame, on the
// main thread, to the device's listeners and to every component, once however often it asked.
TEST_F(ServicesTest, ALowMemoryRequestIsOneWarningAtTheNextFrame) {
    auto views = InstallTestServices(*runtime, Options());
    LoadSceneText(R"({"objects": []})", "Empty");
    auto* watcher = engine::GameObject::Create("Watcher")->AddComponent<MemoryWatcher>();
    int raised = 0;
    views.device->LowMemory().Add([&] { ++raised; });
    Frames(1);

    std::thread os([&] {
        views.device->SignalLowMemory();
        views.device->SignalLowMemory();
    });
    os.join();
    EXPECT_EQ(watcher->warnings, 0) << "nothing before the frame";
    Frames(1);
    EXPECT_EQ(watcher->warnings, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(watcher->thread, std::this_thread::get_id());
    Frames(3);
    EXPECT_EQ(watcher->warnings, 1);
}

}  // namespace

namespace {

// The run's date and time moves with the runtime's clock (virtual here), and a test can let
// hours pass at once.
TEST_F(ServicesTest, TheRunsDateAndTimeFollowsTheRuntimeAndCanBeMoved) {
    using namespace std::chrono;
    auto views = InstallTestServices(*runtime, Options());
    const auto start = views.set->Now();
    Step(10);
    const double passed = duration<double>(views.set->Now() - start).count();
    EXPECT_NEAR(passed, 10.0, runtime->Options().fixedStep + 1e-6);
    views.set->ShiftClock(hours(4));
    EXPECT_NEAR(duration<double>(views.set->Now() - start).count(), 4 * 3600 + passed, 1e-3);
}

}  // namespace
