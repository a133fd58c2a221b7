/*
 * Sends reports through a CorvelindAnalysisManager and compares the events that end up in the
 * cloud and engine analytics files. The manager's analyticsType decides the route, though some
 * events go to one fixed back end whichever type is set. Paid ad reports also depend on the
 * sendAdPaidEvents switch of a controller in the scene and, under CLOUD, on a running total kept
 * in Settings under "tROAS" plus the ad word. Tests that go through several cases remove the files
 * or clear the log in between, because the records add up.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/services/analytics/JsonLinesFile.h"
#include "engine/services/decimal/Decimal.h"
#include "engine/storage/Settings.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "tests/kit/AnalyticsTestSupport.h"
#include "tests/kit/KitFixture.h"

namespace {

using engine::Decimal;
using engine::Settings;
using engine::ads::PaidPrecision;
using engine::ads::PaidValue;
using kit::AnalyticsType;
using kittest::Events;

class AnalysisManagerTest : public kittest::KitFixture {
protected:
    // The manager and the controller sit on separate objects, so a test can destroy the controller
    // and go on using the manager.
    AnalysisManagerTest() {
        manager = engine::GameObject::Create("Analytics")->AddComponent<kit::CorvelindAnalysisManager>();
        controller = engine::GameObject::Create("Ads")->AddComponent<kittest::PaidEventsController>();
    }

    std::vector<kittest::Event> Cloud() const { return Events(cloud->File()); }
    std::vector<kittest::Event> EngineEvents() const { return Events(engineAnalytics->File()); }

    // Amounts are in micros, millionths of the currency unit: 4000 is 0.004 USD and 10000 is one
    // cent. The response id, adapter and currency are fixed, so the ad word, amount and precision
    // are what tests vary.
    void Paid(const std::string& word, std::int64_t micros, PaidPrecision precision = PaidPrecision::Precise) {
        manager->PaidAdAnalytics(word, {"response-1", "engine.ads.mediation.Network1Adapter"},
                                 PaidValue{micros, "USD", precision});
    }

    kit::CorvelindAnalysisManager* manager = nullptr;
    kittest::PaidEventsController* controller = nullptr;
};

TEST_F(AnalysisManagerTest, ManagerIsTheInstanceAndSurvivesSceneLoads) {
    EXPECT_EQ(kit::CorvelindAnalysisManager::Instance.Get(), manager);
    LoadSceneText(R"({"objects": []})", "Next");
    EXPECT_EQ(kit::CorvelindAnalysisManager::Instance.Get(), manager);
}

// Game_Version goes to the cloud under each of the four types, once, right after the first ad
// report. The ad event itself goes to the cloud, to the engine or nowhere, and NONE adds one log
// line per report, two in all.
TEST_F(AnalysisManagerTest, AdAnalysisFollowsTheBackEndAndSendsTheVersionOncePerRun) {
    struct Case {
        AnalyticsType type;
        std::vector<std::string> cloudEvents;  // name:parameter=value
        std::vector<std::string> engineEvents;
        bool logsNoAnalytics;
    };
    const Case cases[] = {
        {AnalyticsType::CLOUD, {"Ads_Analysis:Ads=BANNER", "Game_Version:Version=V_1.0", "Ads_Analysis:Ads=STATIC"}, {}, false},
        {AnalyticsType::ENGINE, {"Game_Version:Version=V_1.0"}, {"Ads_Analysis:1.0=BANNER", "Ads_Analysis:1.0=STATIC"}, false},
        {AnalyticsType::SOCIAL, {"Game_Version:Version=V_1.0"}, {}, false},
        {AnalyticsType::NONE, {"Game_Version:Version=V_1.0"}, {}, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(cloud->File());
        std::filesystem::remove(engineAnalytics->File());
        log->Clear();
        // A manager that has sent the version does not send it again, so each case needs a new one
        // to see Game_Version in its list.
        auto* fresh = engine::GameObject::Create("Analytics")->AddComponent<kit::CorvelindAnalysisManager>();
        fresh->analyticsType = c.type;
        fresh->AdAnalysis("BANNER");
        fresh->AdAnalysis("STATIC");
        EXPECT_EQ(kittest::Texts(Cloud()), c.cloudEvents) << static_cast<int>(c.type);
        EXPECT_EQ(kittest::Texts(EngineEvents()), c.engineEvents) << static_cast<int>(c.type);
        EXPECT_EQ(log->Count("No analytics sent"), c.logsNoAnalytics ? 2 : 0) << static_cast<int>(c.type);
    }
}

// The two failures use up the BANNER event and the version sent after it. A failed version send
// does not count as done, so the INTERSTITIAL report brings it along and the STATIC report no
// longer does. The lost BANNER event is not repeated.
TEST_F(AnalysisManagerTest, FailedVersionSendIsLoggedAndTriedAgainAtTheNextReport) {
    manager->analyticsType = AnalyticsType::CLOUD;
    cloud->FailNext(2, "no route to the analytics server");
    manager->AdAnalysis("BANNER");
    EXPECT_EQ(log->Count("no route to the analytics server"), 2) << "both guarded sends failed";
    manager->AdAnalysis("INTERSTITIAL");
    manager->AdAnalysis("STATIC");
    EXPECT_EQ(kittest::Texts(Cloud()),
              (std::vector<std::string>{"Ads_Analysis:Ads=INTERSTITIAL", "Game_Version:Version=V_1.0", "Ads_Analysis:Ads=STATIC"}));
}

TEST_F(AnalysisManagerTest, TypedAndFixedEventsCarryTheirNamesAndParameters) {
    // Running the same twelve calls under both back ends shows the routing. Device, mini and level
    // events follow analyticsType, some with other names or parameters. checkGraphicMemory and
    // CustomEvent go to the cloud, and AdStates and CrossPromoAds to the engine, under either
    // type. The two remote config calls leave no event in either file.
    auto all = [&] {
        manager->DeviceSettings("LowMemory");
        manager->checkGraphicMemory("Pixel 6", "1024");
        manager->miniEvents("Tutorial");
        manager->LevelStartAnalysis("1");
        manager->LevelCompleteAnalysis("2");
        manager->LevelWinAnalysis("3");
        manager->LevelLoseAnalysis("4");
        manager->AdStates("REWARDED");
        manager->CrossPromoAds("CP_REWARD", "Shown");
        manager->CustomEvent("Pause_Button_Clicked");
        manager->sendRemoteConfigAnalytics("FETCH_COMPLETED");
        manager->sendRemoteConfigDeviceAnalytics("ONLINE_JSON");
    };
    manager->analyticsType = AnalyticsType::ENGINE;
    all();
    EXPECT_EQ(kittest::Texts(EngineEvents()),
              (std::vector<std::string>{"Device_Settings:Type=LowMemory", "Mini_Events:Events=Tutorial",
                                        "level_start:level_index=1", "level_complete:level_index=2",
                                        "level_Win:level_index=3", "level_Lose:level_index=4",
                                        "Ads_States:1.0=REWARDED", "CrossPromotions:1.0=CP_REWARD_Shown"}));
    EXPECT_EQ(kittest::Texts(Cloud()),
              (std::vector<std::string>{"Graphic_Memory:Device_Info_Memory=Pixel 6_1024", "Pause_Button_Clicked"}));

    std::filesystem::remove(cloud->File());
    std::filesystem::remove(engineAnalytics->File());
    manager->analyticsType = AnalyticsType::CLOUD;
    all();
    EXPECT_EQ(kittest::Texts(Cloud()),
              (std::vector<std::string>{"Device_Settings:Device_Type=LowMemory", "Graphic_Memory:Device_Info_Memory=Pixel 6_1024",
                                        "Mini_Events:Events=Tutorial", "Levels:Started=1", "Levels:Completed=2",
                                        "Levels:Win=3", "Levels:Lose=4", "Pause_Button_Clicked"}));
    EXPECT_EQ(kittest::Texts(EngineEvents()),
              (std::vector<std::string>{"Ads_States:1.0=REWARDED", "CrossPromotions:1.0=CP_REWARD_Shown"}));
}

// BANNER goes 0.004, 0.008, 0.012: the first two stay below 0.01 and are just stored, the third is
// sent as one sum and sets the total back to 0. INTERSTITIAL reaches 0.01 with one impression and
// is sent without touching BANNER's total. The precision reported is that of the impression that
// reached the limit, hence Estimated.
TEST_F(AnalysisManagerTest, CloudRevenueAccumulatesPerAdWordAndIsReportedFromOneCent) {
    manager->analyticsType = AnalyticsType::CLOUD;
    Paid("BANNER", 4000);
    EXPECT_EQ(Settings::GetString("tROASBANNER"), "0.004");
    EXPECT_TRUE(log->Contains("currentImpressionRevenue    0.004"));
    EXPECT_TRUE(log->Contains("previousTroasCache    0"));
    EXPECT_TRUE(log->Contains("currentTroasCache    0.004"));
    Paid("INTERSTITIAL", 10000);  // exactly one cent is reported
    Paid("BANNER", 4000);
    EXPECT_EQ(Settings::GetString("tROASBANNER"), "0.008");
    EXPECT_TRUE(Cloud().size() == 1u);
    Paid("BANNER", 4000, PaidPrecision::Estimated);
    EXPECT_EQ(Settings::GetString("tROASBANNER"), "0");
    EXPECT_EQ(Settings::GetString("tROASINTERSTITIAL"), "0");

    const std::vector<kittest::Event> sent = Cloud();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "paid_ad_impressions_new");
    EXPECT_EQ(sent[0].params.at("value"), 0.01);
    EXPECT_EQ(sent[1].params.at("value"), 0.012);
    EXPECT_EQ(sent[1].params.at("currency"), "USD");
    EXPECT_EQ(sent[1].params.at("precision"), "Estimated");
    EXPECT_EQ(sent[1].params.at("network"), "engine.ads.mediation.Network1Adapter");
    EXPECT_TRUE(EngineEvents().empty());
}

// 123456789 micros are 123.456789, which seven significant digits round to 123.4568; the log and
// the event must agree on that. 25000 micros must come out as 0.025 with no trace of
// single-precision error.
TEST_F(AnalysisManagerTest, RevenueValueIsTheSinglePrecisionQuotientToSevenDigits) {
    manager->analyticsType = AnalyticsType::CLOUD;
    Paid("REWARDED", 123456789);
    EXPECT_TRUE(log->Contains("currentImpressionRevenue    123.4568"));
    ASSERT_EQ(Cloud().size(), 1u);
    EXPECT_EQ(Cloud()[0].params.at("value"), 123.4568);
    Paid("STATIC", 25000);
    EXPECT_EQ(Cloud().back().params.at("value"), 0.025);
}

// With 0.006 stored, the failed 0.007 would have made 0.013 but leaves the total at 0.006. The
// same amount sent again therefore gives 0.013 and not 0.020: the impression whose report failed
// is not counted.
TEST_F(AnalysisManagerTest, FailedRevenueReportKeepsTheTotalFromBeforeTheImpression) {
    manager->analyticsType = AnalyticsType::CLOUD;
    Paid("NATIVE", 6000);
    cloud->FailNext(1, "analytics quota exceeded");
    Paid("NATIVE", 7000);
    EXPECT_TRUE(log->Contains("analytics quota exceeded"));
    EXPECT_EQ(Settings::GetString("tROASNATIVE"), "0.006");
    Paid("NATIVE", 7000);
    ASSERT_EQ(Cloud().size(), 1u);
    EXPECT_EQ(Cloud()[0].params.at("value"), 0.013);
}

// No type is set here, so the test also relies on ENGINE being the manager's initial one. This
// path has no one-cent limit: 5 micros are sent just as 1234 are, and the amount travels as text.
TEST_F(AnalysisManagerTest, EngineBackEndReportsEveryImpressionAndStoresNothing) {
    Paid("OPEN_AD", 1234, PaidPrecision::PublisherProvided);
    Paid("OPEN_AD", 5);
    const std::vector<kittest::Event> sent = EngineEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "paid_ad_impressions");
    EXPECT_EQ(sent[0].params,
              (std::map<std::string, nlohmann::json>{{"valueMicros", "1234"}, {"currency", "USD"},
                                                     {"precision", "PublisherProvided"},
                                                     {"network", "engine.ads.mediation.Network1Adapter"}}));
    EXPECT_EQ(sent[1].params.at("valueMicros"), "5");
    EXPECT_FALSE(Settings::HasKey("tROASOPEN_AD"));
}

// 20000 micros are two cents, above the reporting limit, so the silence comes from the switch or
// the type and not from the amount. The absent TroasCache lines show that no total is worked out
// either.
TEST_F(AnalysisManagerTest, NothingHappensForPaidEventsWhenTheyAreOffOrDropped) {
    struct Case {
        AnalyticsType type;
        bool sendAdPaidEvents;
        int noAnalyticsLines;
    };
    for (const Case& c : {Case{AnalyticsType::CLOUD, false, 0}, Case{AnalyticsType::ENGINE, false, 0},
                          Case{AnalyticsType::SOCIAL, true, 0}, Case{AnalyticsType::NONE, true, 1}}) {
        log->Clear();
        manager->analyticsType = c.type;
        controller->sendAdPaidEvents = c.sendAdPaidEvents;
        Paid("BANNER", 20000);
        EXPECT_EQ(log->Count("No analytics sent"), c.noAnalyticsLines);
        EXPECT_FALSE(log->ContainsPart("TroasCache"));
    }
    EXPECT_TRUE(Cloud().empty());
    EXPECT_TRUE(EngineEvents().empty());
    EXPECT_FALSE(Settings::HasKey("tROASBANNER"));

    // The last case left sendAdPaidEvents on, so the missing controller is what stops the next
    // report. The frame lets the destruction take effect.
    engine::Destroy(&controller->GetGameObject());
    Frames(1);
    manager->analyticsType = AnalyticsType::CLOUD;
    Paid("BANNER", 20000);
    EXPECT_TRUE(Cloud().empty()) << "without a controller there is no setting that allows paid events";
}

// Totals are written in the device's number format, yet must stay readable after that format
// changes. Under de-DE a stored "0.005" still counts as 0.005, not as 5 with a grouping dot, so
// 0.003 more gives "0,008". Back on the first device "0,004" plus 0.005 gives "0.009", below one
// cent and therefore kept.
TEST_F(AnalysisManagerTest, StoredTotalsUseTheDevicesNumberFormatAndSurviveAnotherOne) {
    engine::DeviceFacts german = PhoneFacts();
    german.cultureName = "de-DE";
    UseDevice(german);
    manager->analyticsType = AnalyticsType::CLOUD;
    Paid("BANNER", 4000);
    EXPECT_EQ(Settings::GetString("tROASBANNER"), "0,004");
    EXPECT_TRUE(log->Contains("currentTroasCache    0,004"));

    Settings::SetString("tROASSTATIC", "0.005");  // written under the invariant format
    Paid("STATIC", 3000);
    EXPECT_EQ(Settings::GetString("tROASSTATIC"), "0,008");

    UseDevice(PhoneFacts());
    Paid("BANNER", 5000);
    EXPECT_EQ(Settings::GetString("tROASBANNER"), "0.009");
}

// The old text is copied to a second key before the new total takes its place. Counting restarts
// from zero, so 2000 micros leave 0.002.
TEST_F(AnalysisManagerTest, UnreadableStoredTotalIsKeptAsideAndCountingStartsAgain) {
    manager->analyticsType = AnalyticsType::CLOUD;
    Settings::SetString("tROASREWARDED", "twelve cents");
    Paid("REWARDED", 2000);
    EXPECT_TRUE(log->ContainsPart("tROASREWARDED is not a number: \"twelve cents\""));
    EXPECT_EQ(Settings::GetString("tROASREWARDED.unreadable"), "twelve cents");
    EXPECT_EQ(Settings::GetString("tROASREWARDED"), "0.002");
}

}  // namespace
