// The ads kit in whole runs of the program, played headless through its input: offline, online
// against pages and a remote configuration of our own, and on a device that the device-settings
// JSON marks low-end. What the kit asked of the ads SDK is read from the SDK's call record in the
// profile, what it said from the profile's log, what it reported from the analytics files.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/analytics/JsonLinesFile.h"
#include "engine/services/decimal/Decimal.h"
#include "engine/storage/Settings.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<json> ReadRecords(const fs::path& file) {
    return fs::exists(file) ? engine::JsonLinesFile::ReadAll(file) : std::vector<json>{};
}

// The kit's first scene as shipped: the controller's unit ids and the analytics back end.
struct KitScene {
    std::map<std::string, std::string> wordOfUnit;  // unit id -> the paid word of its ad kind
    std::string bannerUnit, bigBannerUnit, interstitialUnit, staticUnit;
    std::string analyticsType = "ENGINE";

    static KitScene Load() {
        KitScene scene;
        std::ifstream in(fs::path(SCRUBLINE_ASSETS_DIR) / "templates" / "AdController.json");
        const json object = json::parse(in);
        for (const json& component : object.value("components", json::array())) {
            if (component.at("type") == "CorvelindAnalysisManager")
                scene.analyticsType = component.value("analyticsType", "ENGINE");
            if (component.at("type") != "AdController") continue;
            scene.bannerUnit = component.at("ANDROID_Banner");
            scene.bigBannerUnit = component.at("ANDROID_NativeBanner");
            scene.interstitialUnit = component.at("ANDROID_Interstitial");
            scene.staticUnit = component.at("ANDROID_Static");
        }
        scene.wordOfUnit = {{scene.bannerUnit, "BANNER"},
                            {scene.bigBannerUnit, "NATIVE"},
                            {scene.interstitialUnit, "INTERSTITIAL"},
                            {scene.staticUnit, "STATIC"}};
        return scene;
    }
};

// One run and what it left in its profile.
struct RunRecord {
    e2e::Outcome outcome;
    std::vector<std::string> log;  // the whole log, info lines included
    std::vector<json> calls;       // the ads SDK's call record
    std::vector<json> engineEvents, cloudEvents;

    std::vector<json> Calls(const std::string& name, const std::string& unit = "") const {
        std::vector<json> out;
        for (const json& c : calls)
            if (c.at("call") == name && (unit.empty() || c.at("args").at(0) == unit)) out.push_back(c);
        return out;
    }
    std::size_t CountCalls(const std::string& prefix) const {
        std::size_t n = 0;
        for (const json& c : calls) n += c.at("call").get<std::string>().rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<json> Events(const std::vector<json>& from, const std::string& name) const {
        std::vector<json> out;
        for (const json& e : from)
            if (e.at("event") == name) out.push_back(e);
        return out;
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The log from the first `from` line on; empty when it is not there.
    std::vector<std::string> LogFrom(const std::string& from) const {
        return {std::find(log.begin(), log.end(), from), log.end()};
    }
    std::string Everything() const { return e2e::Joined(outcome.lines) + "--- log ---\n" + e2e::Joined(log); }
};

constexpr const char* kPaused = "=============== GAME PAUSED ===================";
constexpr const char* kUnpaused = "=============== GAME UNPAUSED ===================";

// The autoplay leaves the app once in the level and comes back: the kit hears both.
void ExpectLeftAndCameBack(const RunRecord& run) {
    e2e::ExpectInOrder(run.outcome.lines, {"press Resume", "leave the app for a moment", "back in the app"});
    e2e::ExpectInOrder(run.log, {kPaused, kUnpaused});
}

// The program, autoplayed headless on a fresh profile, with `assets` read first.
RunRecord Autoplay(const test::TempFolder& temp, const fs::path& assets) {
    const fs::path profile = temp / "profile";
    RunRecord run;
    run.outcome = e2e::RunScrubline({"--autoplay", "--headless", "--profile", profile.string(), "--assets", assets.string()});
    run.log = ReadLines(profile / "scrubline.log");
    run.calls = ReadRecords(profile / "ads_sdk_calls.jsonl");
    run.engineEvents = ReadRecords(profile / "engine_analytics.jsonl");
    run.cloudEvents = ReadRecords(profile / "cloud_analytics.jsonl");
    return run;
}

// An --assets folder whose probe pages are the test's, and its remote configuration when one is
// given (otherwise the shipped default applies).
fs::path Overlay(const test::TempFolder& temp, const std::vector<std::string>& pages,
                 const std::optional<json>& remote = std::nullopt) {
    const fs::path dir = temp / "assets";
    fs::create_directories(dir / "resources");
    std::ofstream(dir / "resources" / "WebsiteSettingsData.json") << json{{"websitesToPing", pages}}.dump();
    if (remote) std::ofstream(dir / "remote_config.json") << remote->dump();
    return dir;
}

// Every remote switch the game and the kit read, as a publisher would ship them, with the
// device-settings JSON under the key that the controller's configured name contains.
json RemoteValues(const json& deviceSettings) {
    return {{"First_Time_AppOpen", false},
            {"Play_Button_Ad", true},
            {"Pause_Button_Ad", true},
            {"Home_Button_Ad", true},
            {"Restart_Button_Ad", true},
            {"ChangeFreeplayAdTimeTo_60Sec", false},
            {"AdAfterTimer_Freeplay_AdActive", false},
            {"Banner_Ad_Active", true},
            {"BigBanner_Ad_Active", true},
            {"AppOpen_Ad_Active", false},
            {"DeviceSettings_Json", deviceSettings.dump()}};
}

json AllFormats(bool on) {
    json control;
    for (const char* key : {"banner", "adaptiveBanner", "native", "staticAd", "interstitialAd", "RewardedAd",
                            "RewardedInterstitialAd", "appOpenAd"})
        control[key] = on;
    return control;
}

// A device-settings document whose fallback entries judge every device by thresholds no device
// exceeds (lowEnd) or none reaches.
json DeviceSettings(bool lowEnd) {
    const int memory = lowEnd ? 1 << 30 : 0;
    json entry = {{"os", "Any"},
                  {"deviceHardware",
                   {{"threshold_SystemMemory", memory},
                    {"onLowMemorySettings", {{"lowEndDevice", lowEnd}, {"limitAds", false}}},
                    {"threshold_GraphicsMemory", 0},
                    {"threshold_BatteryLevel", 0}}},
                  {"threshold_BatteryLevel", 0}};
    return {{"platform", "Android"},
            {"androidSettings", json::array({entry})},
            {"iosSettings", json::array({entry})},
            {"lowEndDeviceSettings", AllFormats(false)},
            {"limitadsettings", AllFormats(false)},
            {"lowMemorySettings", AllFormats(false)}};
}

void ExpectPlayedToTheEnd(const RunRecord& run) {
    EXPECT_EQ(run.outcome.exitCode, 0) << run.Everything();
    ASSERT_FALSE(run.outcome.lines.empty());
    EXPECT_TRUE(run.outcome.lines.back().ends_with(", back in the main menu")) << run.Everything();
    EXPECT_EQ(e2e::LastWith(run.outcome.lines, "stuck: "), "") << run.Everything();
}

TEST(AdsEndToEnd, OfflineTheAdsStartFailedAndTheGamePlaysThroughWithNoAd) {
    test::TempFolder temp;
    test::TestHttpServer server;  // answers every probe by closing the connection: no internet
    server.Route("/", {.behaviour = test::TestHttpServer::Behaviour::CloseEarly});
    const RunRecord run = Autoplay(temp, Overlay(temp, {server.Url("/")}, RemoteValues(DeviceSettings(false))));
    ExpectPlayedToTheEnd(run);
    e2e::ExpectInOrder(run.outcome.lines, {"scene: MainMenu", "look at the menu for a moment (no internet: no ad is on its way)",
                                           "press Play"});
    e2e::ExpectInOrder(run.log, {"------No Internet Available------", "------ ADS INITIALIZING FAILED -------"});
    EXPECT_FALSE(run.Logged("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------"));
    EXPECT_EQ(run.Calls("MobileAds.Initialize").size(), 0u) << run.Everything();
    EXPECT_EQ(run.CountCalls("InterstitialAd."), 0u) << "every full-screen request is refused before the SDK";
    EXPECT_EQ(run.CountCalls("BannerView."), 0u) << "no banner is made offline";
}

// Pages to probe: the internet works.
struct OnlineServer {
    OnlineServer() { server.Route("/", {.body = "<html>ok</html>"}); }
    test::TestHttpServer server;
};

// One online run of the whole game, shared by the checks below.
class AdsOnline : public testing::Test {
protected:
    static void SetUpTestSuite() {
        online = new OnlineServer;
        temp = new test::TempFolder;
        run = new RunRecord(Autoplay(*temp, Overlay(*temp, {online->server.Url("/")}, RemoteValues(DeviceSettings(false)))));
        scene = new KitScene(KitScene::Load());
    }
    static void TearDownTestSuite() {
        delete run;
        delete scene;
        delete temp;
        delete online;
    }
    static json AdsConfig() {
        return json::parse(std::ifstream(fs::path(SCRUBLINE_ASSETS_DIR) / "services" / "ads_sdk.json"));
    }

    static inline OnlineServer* online = nullptr;
    static inline test::TempFolder* temp = nullptr;
    static inline RunRecord* run = nullptr;
    static inline KitScene* scene = nullptr;
};

TEST_F(AdsOnline, GamePlaysToTheEnd) { ExpectPlayedToTheEnd(*run); }

TEST_F(AdsOnline, ComingBackToTheAppWithTheAppOpenSwitchOffShowsNoAd) {
    ExpectLeftAndCameBack(*run);
    EXPECT_TRUE(run->Calls("AppOpenAd.Show").empty()) << run->Everything();
}

TEST_F(AdsOnline, StartUpChainFetchesTheRemoteValuesAndInitialisesTheSdk) {
    std::vector<std::string> startUp = {"------Internet Available------", "Fetch completed successfully!"};
    const json config = AdsConfig();
    for (const json& adapter : config.at("adapters"))
        startUp.push_back("------ Adapter: " + adapter.at("className").get<std::string>() +
                          (adapter.value("ready", true) ? " is initialized. ------" : " not ready. ------"));
    startUp.push_back("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------");
    e2e::ExpectInOrder(run->log, startUp);
    EXPECT_TRUE(std::any_of(run->log.begin(), run->log.end(), [](const std::string& l) {
        return l.rfind("Remote data loaded and ready (last fetch time ", 0) == 0;
    })) << "the fetched values were activated";
}

TEST_F(AdsOnline, PreloadRequestsTheInterstitialAfterTwoSecondsAndTheStaticAdAfterFour) {
    const auto initialize = run->Calls("MobileAds.Initialize");
    const auto interstitialLoads = run->Calls("InterstitialAd.Load", scene->interstitialUnit);
    const auto staticLoads = run->Calls("InterstitialAd.Load", scene->staticUnit);
    ASSERT_EQ(initialize.size(), 1u) << run->Everything();
    ASSERT_FALSE(interstitialLoads.empty()) << run->Everything();
    ASSERT_FALSE(staticLoads.empty()) << run->Everything();
    // The SDK clock is the run's real clock; the ads start when the SDK reports itself ready.
    const double ready = initialize[0].at("time").get<double>() + AdsConfig().at("initializeLatencySeconds").get<double>();
    EXPECT_NEAR(interstitialLoads[0].at("time").get<double>() - ready, 2.0, 0.1);
    EXPECT_NEAR(staticLoads[0].at("time").get<double>() - ready, 4.0, 0.1);
}

// When each game banner is first asked for depends on when the probe's answer arrived, but each
// is made and loaded once, and comes back after it was hidden (menu, play, pause, loading) without
// a new load.
TEST_F(AdsOnline, EachGameBannerLoadsOnceAndIsHiddenAndShownAgainAsScreensChange) {
    e2e::ExpectInOrder(run->outcome.lines, {"press Play", "press Pause", "press Resume", "press Home"});
    for (const std::string& unit : {scene->bannerUnit, scene->bigBannerUnit}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(run->Calls("BannerView.Create", unit).size(), 1u) << run->Everything();
        EXPECT_EQ(run->Calls("BannerView.LoadAd", unit).size(), 1u);
        double hidden = -1, shownAgain = -1;
        for (const json& c : run->Calls("BannerView.Hide", unit))
            if (hidden < 0) hidden = c.at("time");
        for (const json& c : run->Calls("BannerView.Show", unit))
            if (hidden >= 0 && c.at("time") >= hidden) shownAgain = c.at("time");
        EXPECT_GE(hidden, 0) << "hidden as a screen changed";
        EXPECT_GE(shownAgain, hidden) << "shown again after it was hidden";
    }
}

// Play: the pre-ad counter, then the interstitial, which the player waits out; once it closed
// the next one is requested.
TEST_F(AdsOnline, PlayShowsThePreAdCounterAndThenTheInterstitial) {
    e2e::ExpectInOrder(run->outcome.lines,
                       {"press Play", "wait for the pre-ad counter", "ad on screen (interstitial), wait it out",
                        "scene: Crime Scene"});
    EXPECT_FALSE(run->Calls("InterstitialAd.Show", scene->interstitialUnit).empty()) << run->Everything();
    e2e::ExpectInOrder(run->log, {"(------ SHOWING INTERSTITIAL AD ------", "Interstitial ad recorded an impression.",
                                  "(------ CLOSED INTERSTITIAL AD ------", "------ REQUESTING INTERSITIAL AD -------"});
}

TEST_F(AdsOnline, AnalyticsHoldTheAdStatesAndTheDeviceTier) {
    const auto& typed = scene->analyticsType == "CLOUD" ? run->cloudEvents : run->engineEvents;
    EXPECT_FALSE(run->Events(typed, "Ads_Analysis").empty()) << run->Everything();
    EXPECT_EQ(run->Events(typed, "Device_Settings").size(), 1u) << run->Everything();
}

// What the kit stored and reported per ad word adds up, in exact decimals, to what the SDK paid
// for that word, impression by impression in the SDK's order.
TEST_F(AdsOnline, PaidRevenueAddsUpToWhatTheSdkPaid) {
    std::map<std::string, std::vector<engine::Decimal>> paid;  // by word
    std::size_t paidCalls = 0;
    for (const json& c : run->calls) {
        const std::string name = c.at("call");
        if (!name.ends_with(".Paid")) continue;
        ++paidCalls;
        const std::string unit = c.at("args").at(0);
        ASSERT_TRUE(scene->wordOfUnit.count(unit)) << c.dump();
        paid[scene->wordOfUnit.at(unit)].push_back(engine::Decimal(std::stoll(c.at("args").at(1).get<std::string>()), 6));
    }
    ASSERT_GT(paidCalls, 0u) << run->Everything();
    if (scene->analyticsType != "CLOUD") {
        EXPECT_EQ(run->Events(run->engineEvents, "paid_ad_impressions").size(), paidCalls)
            << "one engine event per paid impression";
        return;
    }
    // The cloud back end keeps a running total per word and reports it once it reaches 0.01.
    ASSERT_TRUE(engine::Settings::Open(*temp / "profile" / "settings.db"));
    std::size_t reports = 0;
    for (const auto& [word, values] : paid) {
        engine::Decimal running;
        for (const engine::Decimal& v : values) {
            running += v;
            if (running >= engine::Decimal(1, 2)) {
                ++reports;
                running = engine::Decimal();
            }
        }
        const auto stored = engine::Decimal::Parse(engine::Settings::GetString("tROAS" + word, "0"));
        ASSERT_TRUE(stored) << word;
        EXPECT_TRUE(*stored == running) << "tROAS" << word << " holds " << stored->ToString() << ", the SDK paid "
                                        << running.ToString() << " since the last report";
    }
    engine::Settings::Close();
    EXPECT_EQ(run->Events(run->cloudEvents, "paid_ad_impressions_new").size(), reports);
}

// The run as a person types it: only the probe's page is the test's, so the shipped remote default
// holds, app-open switches on. The start-of-game app-open request goes first, and the formats after
// it still fill as the SDK configuration says.
TEST(AdsShippedDefault, AfterTheStartOfGameAppOpenRequestTheOtherFormatsFill) {
    OnlineServer online;
    test::TempFolder temp;
    const json shipped = json::parse(std::ifstream(fs::path(SCRUBLINE_ASSETS_DIR) / "remote_config.json"));
    ASSERT_TRUE(shipped.value("First_Time_AppOpen", false) && shipped.value("AppOpen_Ad_Active", false))
        << "this run is about the shipped app-open switches";
    const KitScene scene = KitScene::Load();
    const RunRecord run = Autoplay(temp, Overlay(temp, {online.server.Url("/")}));
    ExpectPlayedToTheEnd(run);
    EXPECT_TRUE(run.Logged("ads SDK configuration: " +
                           (fs::path(SCRUBLINE_ASSETS_DIR) / "services" / "ads_sdk.json").string()))
        << "the overlay holds no SDK configuration: the shipped one applies";
    ASSERT_TRUE(run.Logged("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------")) << run.Everything();
    const auto appOpenLoads = run.Calls("AppOpenAd.Load");
    const auto interstitialLoads = run.Calls("InterstitialAd.Load", scene.interstitialUnit);
    const auto bannerLoads = run.Calls("BannerView.LoadAd", scene.bannerUnit);
    ASSERT_FALSE(appOpenLoads.empty()) << run.Everything();
    ASSERT_FALSE(interstitialLoads.empty()) << run.Everything();
    ASSERT_FALSE(bannerLoads.empty()) << run.Everything();
    EXPECT_LT(appOpenLoads[0].at("seq").get<int>(), interstitialLoads[0].at("seq").get<int>())
        << "the app-open request comes first";
    EXPECT_TRUE(run.Logged("------ OPEN AD LOADED -------")) << run.Everything();
    EXPECT_TRUE(run.Logged("(------ INTERSTITIAL AD LOADED ------")) << run.Everything();
    EXPECT_TRUE(run.Logged("------ BANNER AD LOADED -------")) << run.Everything();
    EXPECT_FALSE(run.Calls("InterstitialAd.Paid", scene.interstitialUnit).empty()) << "Play shows the interstitial";
    EXPECT_FALSE(run.Calls("BannerView.Paid", scene.bannerUnit).empty()) << "the banner is seen";

    // Play showed its interstitial, so the return to the app brings no app-open ad over it.
    ExpectLeftAndCameBack(run);
    e2e::ExpectInOrder(run.log, {"(------ SHOWING INTERSTITIAL AD ------", kPaused});
    const auto afterReturn = run.LogFrom(kUnpaused);
    EXPECT_EQ(std::count(afterReturn.begin(), afterReturn.end(), "Showing app open ad."), 0) << run.Everything();
}

// With no other full-screen ad since the start (Play and Pause show none), coming back to the app
// shows the app-open ad that is held, which the player waits out.
TEST(AdsAppOpen, ComingBackToTheAppShowsTheHeldAppOpenAd) {
    OnlineServer online;
    test::TempFolder temp;
    json remote = RemoteValues(DeviceSettings(false));
    remote["First_Time_AppOpen"] = true;
    remote["AppOpen_Ad_Active"] = true;
    remote["Play_Button_Ad"] = false;
    remote["Pause_Button_Ad"] = false;
    const RunRecord run = Autoplay(temp, Overlay(temp, {online.server.Url("/")}, remote));
    ExpectPlayedToTheEnd(run);
    ExpectLeftAndCameBack(run);
    const auto appOpenShows = run.Calls("AppOpenAd.Show");
    ASSERT_EQ(appOpenShows.size(), 1u) << run.Everything();
    for (const json& show : run.Calls("InterstitialAd.Show"))
        EXPECT_GT(show.at("seq").get<int>(), appOpenShows[0].at("seq").get<int>()) << "no other full-screen ad before it";
    e2e::ExpectInOrder(run.LogFrom(kUnpaused),
                       {"Showing app open ad.", "------ SHOWING OPEN AD -------", "------ CLOSED OPEN AD -------"});
    e2e::ExpectInOrder(run.outcome.lines, {"back in the app", "ad on screen (appOpen), wait it out",
                                           "a full-screen ad is gone, go on"});
}

TEST(AdsLowEnd, DeviceMarkedLowEndLoadsNothingAndPlaysOn) {
    OnlineServer online;
    test::TempFolder temp;
    const RunRecord run = Autoplay(temp, Overlay(temp, {online.server.Url("/")}, RemoteValues(DeviceSettings(true))));
    ExpectPlayedToTheEnd(run);
    EXPECT_TRUE(run.Logged("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------")) << run.Everything();
    EXPECT_EQ(run.CountCalls("InterstitialAd."), 0u) << run.Everything();
    EXPECT_EQ(run.CountCalls("BannerView."), 0u) << "the low-end switch set turns every format off";
}

}  // namespace

namespace {

// With every full-screen format switched off the kit promotes the publisher's other apps in
// their place: a person meets the dialog at Play and at Pause, looks at it and closes it.
TEST(AdsCrossPromotion, WithNoFullScreenAdToShowThePromotionStandsInAndIsClosed) {
    OnlineServer online;
    test::TempFolder temp;
    const RunRecord run = Autoplay(temp, Overlay(temp, {online.server.Url("/")}, RemoteValues(DeviceSettings(true))));
    ExpectPlayedToTheEnd(run);
    e2e::ExpectInOrder(run.outcome.lines, {"press Play", "cross-promotion on screen, look at it and close it",
                                           "the cross-promotion dialog is gone, go on", "press Pause",
                                           "cross-promotion on screen, look at it and close it"});
    std::size_t promotions = 0;
    for (const json& e : run.Events(run.cloudEvents, "Ads_Analysis"))
        promotions += e.at("params").at("Ads") == "CP_INTERSTITIAL";
    EXPECT_GE(promotions, 2u) << run.Everything();
    EXPECT_EQ(run.CountCalls("InterstitialAd.Show"), 0u);
}

}  // namespace
