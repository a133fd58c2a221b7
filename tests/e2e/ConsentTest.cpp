// The start of a run as the publisher ships it, played headless: the consent request in the kit's
// first scene, the logo panels, then the game; a second run on the same profile remembers the
// user's choice. The consent SDK places the device in the EEA through the --assets overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The shipped consent configuration, but inside the EEA and with a user who reads the form for
// 7 s, so that the logo's ads-initialising panel comes up while it is still open.
fs::path EeaAssets(const fs::path& dir, const std::string& probePage) {
    fs::create_directories(dir / "services");
    fs::create_directories(dir / "resources");
    json consent = json::parse(std::ifstream(fs::path(SCRUBLINE_ASSETS_DIR) / "services" / "consent.json"));
    consent["region"] = "EEA";
    consent["userDecisionSeconds"] = 7;
    std::ofstream(dir / "services" / "consent.json") << consent.dump();
    std::ofstream(dir / "resources" / "WebsiteSettingsData.json") << json{{"websitesToPing", {probePage}}}.dump();
    return dir;
}

struct RunRecord {
    e2e::Outcome outcome;
    std::vector<std::string> log;  // <profile>/scrubline.log, info lines included
    std::size_t sdkInitializations = 0;
    std::vector<json> calls;  // the ads SDK's call record of this run only

    std::vector<json> Calls(const std::string& name) const {
        std::vector<json> out;
        for (const json& c : calls)
            if (c.at("call") == name) out.push_back(c);
        return out;
    }

    bool Said(const std::string& line) const {
        return std::find(outcome.lines.begin(), outcome.lines.end(), line) != outcome.lines.end();
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    std::string Everything() const {
        std::string all = e2e::Joined(outcome.lines) + "--- log ---\n";
        for (const auto& l : log) all += l + "\n";
        return all;
    }
};

RunRecord Autoplay(const fs::path& profile, const fs::path& assets) {
    RunRecord run;
    run.outcome = e2e::RunScrubline({"--autoplay", "--headless", "--profile", profile.string(), "--assets", assets.string()});
    std::ifstream in(profile / "scrubline.log");
    for (std::string line; std::getline(in, line);) run.log.push_back(line);
    // The record runs on in the profile from run to run; each run's numbering starts again at 1.
    std::ifstream calls(profile / "ads_sdk_calls.jsonl");
    for (std::string line; std::getline(calls, line);) {
        json call = json::parse(line);
        run.sdkInitializations += call.at("call") == "MobileAds.Initialize";
        if (call.at("seq") == 1) run.calls.clear();
        run.calls.push_back(std::move(call));
    }
    return run;
}

void ExpectPlayedToTheMenu(const RunRecord& run) {
    EXPECT_EQ(run.outcome.exitCode, 0) << run.Everything();
    ASSERT_FALSE(run.outcome.lines.empty());
    EXPECT_TRUE(run.outcome.lines.back().ends_with(", back in the main menu")) << run.Everything();
}

TEST(ConsentEndToEnd, FirstRunAsksForConsentTheSecondRemembersIt) {
    test::TestHttpServer online;
    online.Route("/", {.body = "<html>ok</html>"});
    test::TempFolder temp;
    const fs::path assets = EeaAssets(temp / "assets", online.Url("/"));

    const RunRecord first = Autoplay(temp / "profile", assets);
    ExpectPlayedToTheMenu(first);
    e2e::ExpectInOrder(first.outcome.lines, {"scene: KitStart", "logo: the consent panel",
                                             "consent form on screen, answer it", "logo: the ads-initialising panel",
                                             "consent form answered", "scene: Splash", "scene: MainMenu"});
    EXPECT_TRUE(first.Logged("cccengine.consent.ConsentDebugSettings")) << first.Everything();
    EXPECT_TRUE(first.Logged("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------")) << first.Everything();
    EXPECT_EQ(first.sdkInitializations, 1u) << "the ads start once, after the answer";

    // The logo's start-of-game app-open request at its 6 s mark, while the form is still up; the
    // answer starts the ads, whose listener moves on to "Splash" before the logo's 12 s are over,
    // and the first loading screen shows the app-open ad ("First_Time_AppOpen" is on as shipped).
    const auto appOpenLoads = first.Calls("AppOpenAd.Load");
    const auto initialize = first.Calls("MobileAds.Initialize");
    const auto appOpenShows = first.Calls("AppOpenAd.Show");
    ASSERT_FALSE(appOpenLoads.empty()) << first.Everything();
    ASSERT_EQ(initialize.size(), 1u) << first.Everything();
    ASSERT_EQ(appOpenShows.size(), 1u) << first.Everything();
    EXPECT_NEAR(appOpenLoads[0].at("time").get<double>(), 6.0, 0.1) << "the logo's request at its 6 s mark";
    EXPECT_LT(appOpenLoads[0].at("seq").get<int>(), initialize[0].at("seq").get<int>());
    EXPECT_GT(appOpenShows[0].at("seq").get<int>(), initialize[0].at("seq").get<int>());
    EXPECT_LT(appOpenShows[0].at("time").get<double>(), 12.0) << "\"Splash\" came by the listener, before the logo's 12 s";
    e2e::ExpectInOrder(first.log, {"---------- REQUESTING OPEN ADS ----------", "------ OPEN AD LOADED -------",
                                   "Showing app open ad.",
                                   "------ SHOWING OPEN AD -------", "------ CLOSED OPEN AD -------"});
    e2e::ExpectInOrder(first.outcome.lines, {"consent form answered", "scene: Splash", "ad on screen (appOpen), wait it out",
                                             "scene: MainMenu"});

    const RunRecord second = Autoplay(temp / "profile", assets);
    ExpectPlayedToTheMenu(second);
    EXPECT_FALSE(second.Said("consent form on screen, answer it")) << second.Everything();
    e2e::ExpectInOrder(second.outcome.lines, {"scene: KitStart", "logo: the consent panel", "scene: Splash"});
    EXPECT_TRUE(second.Logged("------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------")) << second.Everything();
    EXPECT_EQ(second.sdkInitializations - first.sdkInitializations, 1u) << "the call record runs on in the profile";
}

TEST(ConsentEndToEnd, OfflineTheFormIsAnsweredAndTheGamePlaysThroughWithoutAds) {
    test::TestHttpServer offline;  // closes every connection: no internet
    offline.Route("/", {.behaviour = test::TestHttpServer::Behaviour::CloseEarly});
    test::TempFolder temp;
    const RunRecord run = Autoplay(temp / "profile", EeaAssets(temp / "assets", offline.Url("/")));
    ExpectPlayedToTheMenu(run);
    e2e::ExpectInOrder(run.outcome.lines, {"consent form on screen, answer it", "consent form answered", "scene: Splash"});
    EXPECT_TRUE(run.Logged("------ ADS INITIALIZING FAILED -------")) << run.Everything();
    EXPECT_EQ(run.sdkInitializations, 0u);
}

}  // namespace
