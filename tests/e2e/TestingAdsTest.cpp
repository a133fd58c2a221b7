// The ad test screen in whole runs of the program: started in it with --scene, the autoplay
// presses every button and says what each press led to; offline and online against pages of our
// own, with an ads SDK that always fills so that every show has an ad; and a banner that never
// loads, which leaves a press with no outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/analytics/JsonLinesFile.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every button of the screen, in the order the autoplay presses them.
const std::vector<std::string> kPresses = {
    "ShowBanner",        "HideBanner",          "DestroyBanner",        "ShowAdaptiveBanner",
    "HideAdaptiveBanner", "DestroyAdaptiveBanner", "ShowNativeBanner",  "HideNativeBanner",
    "DestroyNativeBanner", "RequestStaticAd",   "ShowStaticAd",         "RequestInterstitilAd",
    "ShowInterstitilAd", "RequestRewardedAd",   "ShowRewardedAd",       "RequestRewardedInterstitialAd",
    "ShowRewardedInterstitialAd", "CheckInternet"};

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ScreenRun {
    e2e::Outcome outcome;
    std::vector<std::string> log;  // the whole log, information lines included
    std::vector<json> calls;       // the ads SDK's call record

    std::string Everything() const { return e2e::Joined(outcome.lines) + "--- log ---\n" + e2e::Joined(log); }
    // What the press led to: the text after "<handler> led to", or empty when no such line came.
    std::string LedTo(const std::string& handler) const {
        const std::string line = e2e::LastWith(outcome.lines, handler + " led to");
        return line.empty() ? line : line.substr(handler.size() + 7);
    }
    std::size_t Shows(const std::string& unit) const {
        std::size_t n = 0;
        for (const json& c : calls) n += c.at("call") == "InterstitialAd.Show" && c.at("args").at(0) == unit;
        return n;
    }
};

// An --assets folder whose probe pages are `page` and whose ads SDK is the shipped one with
// `change` applied to each format (by its name in the SDK's configuration).
fs::path Overlay(const test::TempFolder& temp, const std::string& page,
                 const std::function<void(const std::string&, json&)>& change) {
    const fs::path dir = temp / "assets";
    fs::create_directories(dir / "resources");
    fs::create_directories(dir / "services");
    std::ofstream(dir / "resources" / "WebsiteSettingsData.json") << json{{"websitesToPing", {page}}}.dump();
    const char* root = std::getenv("SCRUBLINE_ASSETS");
    json ads = json::parse(std::ifstream(fs::path(root && *root ? root : SCRUBLINE_ASSETS_DIR) / "services" / "ads_sdk.json"));
    for (auto& [name, format] : ads.at("formats").items()) change(name, format);
    std::ofstream(dir / "services" / "ads_sdk.json") << ads.dump();
    return dir;
}

ScreenRun PlayTheScreen(const test::TempFolder& temp, const fs::path& assets) {
    const fs::path profile = temp / "profile";
    ScreenRun run;
    run.outcome = e2e::RunScrubline(
        {"--headless", "--scene", "TestingAds", "--autoplay", "--profile", profile.string(), "--assets", assets.string()});
    run.log = ReadLines(profile / "scrubline.log");
    if (fs::exists(profile / "ads_sdk_calls.jsonl")) run.calls = engine::JsonLinesFile::ReadAll(profile / "ads_sdk_calls.jsonl");
    return run;
}

// Every button pressed once, in order, each press followed by what it led to, and the run's end.
void ExpectEveryPressTold(const ScreenRun& run) {
    EXPECT_EQ(run.outcome.exitCode, 0) << run.Everything();
    EXPECT_EQ(e2e::LastWith(run.outcome.lines, "stuck: "), "") << run.Everything();
    std::vector<std::string> wanted = {"scene: TestingAds"};
    for (const std::string& handler : kPresses) {
        wanted.push_back("press " + handler);
        EXPECT_EQ(std::count(run.outcome.lines.begin(), run.outcome.lines.end(), "press " + handler), 1) << handler;
        EXPECT_NE(run.LedTo(handler), "") << handler << "\n" << run.Everything();
    }
    e2e::ExpectInOrder(run.outcome.lines, wanted);
    ASSERT_FALSE(run.outcome.lines.empty());
    EXPECT_TRUE(run.outcome.lines.back().starts_with("every button of the ad test screen pressed, finished after"))
        << run.Everything();
}

TEST(TestingAdsEndToEnd, OfflineEveryPressIsToldAndNothingIsAskedOfTheSdk) {
    test::TempFolder temp;
    test::TestHttpServer server;  // closes every probe's connection: no internet
    server.Route("/", {.behaviour = test::TestHttpServer::Behaviour::CloseEarly});
    const ScreenRun run = PlayTheScreen(temp, Overlay(temp, server.Url("/"), [](const std::string&, json&) {}));
    ExpectEveryPressTold(run);
    e2e::ExpectInOrder(run.outcome.lines, {"the ads started offline: presses that need the ads SDK lead nowhere"});
    const std::string offline = ": the ads started without internet, so the controller asks nothing of the ads SDK";
    for (const char* handler : {"ShowBanner", "ShowNativeBanner", "RequestStaticAd", "ShowStaticAd", "RequestRewardedAd"})
        EXPECT_EQ(run.LedTo(handler), " nothing" + offline) << handler;
    for (const char* handler : {"ShowRewardedAd", "ShowRewardedInterstitialAd"})
        EXPECT_EQ(run.LedTo(handler), ": no rewarded ad to show: the no-reward notice") << handler;
    EXPECT_EQ(run.LedTo("HideBanner"), " nothing: no banner to hide");
    EXPECT_EQ(run.LedTo("DestroyNativeBanner"), " nothing: no big banner to destroy");
    EXPECT_EQ(run.LedTo("CheckInternet"), ": the log line \"========== Internet Not Available ==========\"");
    for (const json& c : run.calls) {
        const std::string call = c.at("call");
        EXPECT_FALSE(call.starts_with("BannerView.") || call.starts_with("InterstitialAd.") ||
                     call.starts_with("RewardedAd.") || call.starts_with("RewardedInterstitialAd."))
            << call;
    }
}

TEST(TestingAdsEndToEnd, OnlineEveryBannerComesAndGoesAndEveryFullScreenAdIsShownAndClosed) {
    test::TempFolder temp;
    test::TestHttpServer server;
    server.Route("/", {.body = "<html>ok</html>"});
    const ScreenRun run = PlayTheScreen(temp, Overlay(temp, server.Url("/"), [](const std::string&, json& format) {
        format["fillRate"] = 1;
        if (format.contains("showFailureRate")) format["showFailureRate"] = 0;
        // The shipped reward times (seconds into the ad), and ads that stay until closed: the
        // reward comes only when the person who asked for it watches that long.
        if (format.contains("reward")) {
            format["reward"]["rate"] = 1;
            format["displaySeconds"] = -1;
        }
    }));
    ExpectEveryPressTold(run);
    e2e::ExpectInOrder(run.outcome.lines, {"the ads started with the ads SDK", "wait for the first ads to load"});
    for (const auto& [show, word] : std::vector<std::pair<std::string, std::string>>{
             {"ShowBanner", "banner"}, {"ShowAdaptiveBanner", "adaptive banner"}, {"ShowNativeBanner", "big banner"}}) {
        EXPECT_TRUE(run.LedTo(show).starts_with(": the " + word + " on screen (")) << run.LedTo(show);
        const std::string kind = show.substr(4);
        EXPECT_EQ(run.LedTo("Hide" + kind), ": the " + word + " hidden");
        EXPECT_EQ(run.LedTo("Destroy" + kind), ": the " + word + " destroyed");
    }
    EXPECT_EQ(run.LedTo("RequestStaticAd"), ": the static ad loaded");
    EXPECT_EQ(run.LedTo("ShowStaticAd"), ": the static ad shown and closed");
    EXPECT_EQ(run.LedTo("RequestInterstitilAd"), ": the interstitial loaded");
    EXPECT_EQ(run.LedTo("ShowInterstitilAd"), ": the interstitial shown and closed");
    EXPECT_EQ(run.LedTo("RequestRewardedAd"), ": the rewarded ad loaded");
    EXPECT_EQ(run.LedTo("ShowRewardedAd"), ": an ad shown and the reward given");
    EXPECT_EQ(run.LedTo("RequestRewardedInterstitialAd"), ": the rewarded interstitial loaded");
    EXPECT_EQ(run.LedTo("ShowRewardedInterstitialAd"), ": an ad shown and the reward given");
    // The internet is known to work by then, so the probe answers at once that it runs no check,
    // which the screen logs as "Not Available": the autoplay says why.
    EXPECT_EQ(run.LedTo("CheckInternet"), ": the log line \"========== Internet Not Available ==========\" "
                                          "(no new check ran: the internet is known to work)");

    // Each full-screen ad went through the pre-ad counter, was on screen and was closed.
    e2e::ExpectInOrder(run.outcome.lines, {"press ShowStaticAd", "wait for the pre-ad counter", "ad on screen (interstitial), wait it out",
                                           "press ShowInterstitilAd", "wait for the pre-ad counter",
                                           "ad on screen (interstitial), wait it out"});
    EXPECT_EQ(run.Shows("sim-unit/static"), 1u) << run.Everything();
    EXPECT_EQ(run.Shows("sim-unit/interstitial"), 1u) << run.Everything();
    e2e::ExpectInOrder(run.outcome.lines, {"press ShowRewardedAd", "wait for the reward counter",
                                           "ad on screen (rewarded), wait for its reward", "close the ad",
                                           "press ShowRewardedInterstitialAd", "accept the reward offer",
                                           "ad on screen (rewardedInterstitial), wait for its reward", "close the ad"});
    e2e::ExpectInOrder(run.log, {"(------ SHOWING STATIC AD ------", "(------ CLOSED STATIC AD ------",
                                 "(------ SHOWING INTERSTITIAL AD ------", "(------ CLOSED INTERSTITIAL AD ------"});
}

TEST(TestingAdsEndToEnd, ABannerThatNeverLoadsLeavesThePressStuck) {
    test::TempFolder temp;
    test::TestHttpServer server;
    server.Route("/", {.body = "<html>ok</html>"});
    const ScreenRun run = PlayTheScreen(temp, Overlay(temp, server.Url("/"), [](const std::string& name, json& format) {
        if (name == "banner") format["loadLatencySeconds"] = 1000;  // no banner fills within the run
    }));
    EXPECT_EQ(run.outcome.exitCode, 3) << run.Everything();
    ASSERT_FALSE(run.outcome.lines.empty());
    EXPECT_EQ(run.outcome.lines.back(),
              "stuck: press ShowBanner: it led to nothing (expected the banner on screen, or its load failure)")
        << run.Everything();
}

}  // namespace
