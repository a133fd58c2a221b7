/*
 * Presses the buttons of the TestingAds screen and follows each press through the controller to
 * the simulated ads SDK. Handlers are looked up by name through reflection, and the results are
 * read from the SDK's list of calls, from the ad moment in AdConstants or from the screen's log
 * text. Where just the choice of format matters, a recording controller takes the place of the
 * real one. The fixture installs a global remote configuration, which has to be taken down after
 * the runtime whose components may use it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/TestingAds.h"
#include "tests/common/TestHttpServer.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using kit::AdConstants;
using kit::AdController;
using kit::TestingAds;
using AdType = AdController::AdType;

// Every handler a button of the screen stands for.
const std::vector<std::string> kHandlers = {
    "ShowBanner",         "HideBanner",          "DestroyBanner",         "ShowAdaptiveBanner",
    "HideAdaptiveBanner", "DestroyAdaptiveBanner", "ShowNativeBanner",    "HideNativeBanner",
    "DestroyNativeBanner", "RequestStaticAd",     "ShowStaticAd",          "RequestInterstitilAd",
    "ShowInterstitilAd",  "RequestRewardedAd",    "ShowRewardedAd",        "RequestRewardedInterstitialAd",
    "ShowRewardedInterstitialAd", "CheckInternet"};

// Returns an empty text both when the resource cannot be found and when it cannot be read, so a
// caller need only check for empty.
std::string ShippedText(const std::string& relative) {
    const auto file = engine::Resources::Find(relative);
    if (!file) return {};
    return engine::Resources::ReadFile(*file).value_or("");
}

// A controller whose full-screen dispatch only writes down the format asked for.
class ShowRecorder : public AdController {
public:
    // The base version is not called, so a press ends here and the SDK is never reached.
    void ShowAd(AdType type) override { shown.push_back(type); }
    std::vector<AdType> shown;
};

// The screen beside a controller on the simulated ads SDK, the internet known to work and both
// banner switches on.
class TestingAdsTest : public kittest::AdControllerFixture {
protected:
    TestingAdsTest() {
        // The switches are stored before the RemoteConfig object is made, so they are already in
        // place when it looks for its active values.
        engine::Settings::SetString("RemoteConfig.ActiveValues", R"({"Banner_Ad_Active": "true", "BigBanner_Ad_Active": "true"})");
        engine::RemoteConfigOptions options;
        // No test creates this file, so a fetch has nothing that could replace the stored
        // switches.
        options.source = (folder / "no_remote_config.json").string();
        options.http = http;
        engine::RemoteConfig::SetDefaultInstance(std::make_unique<engine::RemoteConfig>(options));
        AdConstants::currentState = AdConstants::States::OnGameOver;
    }
    ~TestingAdsTest() override {
        // Members of the base fixture would be destroyed only after this body, so the runtime is
        // ended by hand first. That way no component is left when the default configuration goes
        // away. The configuration is global and would otherwise reach into the next test.
        runtime.reset();
        engine::RemoteConfig::SetDefaultInstance(nullptr);
    }

    TestingAds& AddScreen(bool withText = true) {
        engine::GameObject* object = engine::GameObject::Create("TestingAds");
        auto* screen = object->AddComponent<TestingAds>();
        if (withText) {
            engine::GameObject* label = engine::GameObject::Create("DebugText");
            // As a child of the screen's object, the label is switched off and destroyed along
            // with it.
            label->GetTransform().SetParent(&object->GetTransform());
            screen->debugText = label->AddComponent<engine::Text>();
        }
        return *screen;
    }

    // Presses a handler by name as its button would and returns the SDK calls it led to within
    // `seconds`.
    std::vector<std::string> Press(TestingAds& screen, const std::string& handler, double seconds = 0.1) {
        // The SDK's list of calls only grows, so its length before the press marks where the new
        // entries begin. With 5 calls before and 7 after, the last two are returned.
        const std::size_t before = sdk->Calls().Texts().size();
        const engine::Operation* op = engine::TypeOf<TestingAds>().FindOperation(handler);
        if (!op) {
            // ASSERT macros work only in functions that return void, so an unknown handler is
            // recorded as a failure here and gives an empty list.
            ADD_FAILURE() << "no handler " << handler;
            return {};
        }
        op->Call(screen, {});
        Run(seconds);
        auto texts = sdk->Calls().Texts();
        return std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
    }
};

TEST_F(TestingAdsTest, TheShippedScreenHasOneButtonPerHandlerAndItsLogText) {
    const std::string text = ShippedText("scenes/TestingAds.json");
    ASSERT_FALSE(text.empty());
    LoadSceneText(text, "TestingAds");
    auto* screen = engine::FindObjectOfType<TestingAds>(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->debugText);
    std::map<std::string, int> bound;
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(true)) {
        // The screen's scene carries an ad controller object with buttons of its own, which are
        // not bound to TestingAds and would upset the count.
        if (b->GetGameObject().GetComponentInParent<AdController>()) continue;  // the controller's own panels
        ASSERT_EQ(b->onClick.persistent.size(), 1u) << b->GetGameObject().Name();
        const std::string& call = b->onClick.persistent[0].description;
        // Takes what follows the last dot: "TestingAds.TestingAds.ShowBanner" gives "ShowBanner".
        // The full text is then compared as well, so a button bound to another object or type
        // fails.
        const auto op = call.substr(call.rfind('.') + 1);
        EXPECT_EQ(call, "TestingAds.TestingAds." + op);
        ++bound[op];
    }
    std::map<std::string, int> wanted;
    for (const auto& h : kHandlers) wanted[h] = 1;
    // Comparing the two maps catches a handler without a button, a handler with two buttons and a
    // button for an unknown handler all at once.
    EXPECT_EQ(bound, wanted);
    ASSERT_TRUE(AdController::instance) << "the screen brings its own ad controller object";
    EXPECT_EQ(AdController::instance->GetGameObject().Name(), "AdController");
}

TEST_F(TestingAdsTest, EachButtonAsksTheSdkForItsOwnFormat) {
    auto& c = AddController();
    // Both flags are set by hand so that the requests are let through without playing the
    // controller's opening flow first.
    c.canShowAds = c.isFirstAdsFlowdone = true;
    auto& screen = AddScreen();
    Frames(1);
    EXPECT_EQ(SdkCount("AppOpenAd.Load"), 1u) << "the screen asks for the first app-open ad as it starts";
    // Gives the app-open request a second to finish, so that its calls do not show up among those
    // of the first press.
    Run(1);

    struct Case {
        std::string handler;
        std::string firstCall;  // prefix of the first SDK call the press leads to; empty: none
    };
    // The order matters. Each banner is shown before it is hidden and destroyed, because the later
    // two need a view to act on. The plain and the adaptive banner use the same unit, so the plain
    // one is checked with its size 320x50, while the adaptive prefix stops before the size.
    const Case cases[] = {
        {"ShowBanner", "BannerView.Create(unit/banner, 320x50"},
        {"HideBanner", "BannerView.Hide(unit/banner)"},
        {"DestroyBanner", "BannerView.Destroy(unit/banner)"},
        {"ShowAdaptiveBanner", "BannerView.Create(unit/banner, "},
        {"HideAdaptiveBanner", "BannerView.Hide(unit/banner)"},
        {"DestroyAdaptiveBanner", "BannerView.Destroy(unit/banner)"},
        {"ShowNativeBanner", "BannerView.Create(unit/native, 300x250"},
        {"HideNativeBanner", "BannerView.Hide(unit/native)"},
        {"DestroyNativeBanner", "BannerView.Destroy(unit/native)"},
        {"RequestStaticAd", "InterstitialAd.Load(unit/static)"},
        {"RequestInterstitilAd", "InterstitialAd.Load(unit/interstitial)"},
        {"RequestRewardedAd", "RewardedAd.Load(unit/rewarded)"},
        {"RequestRewardedInterstitialAd", "RewardedInterstitialAd.Load(unit/rewarded-interstitial)"},
    };
    for (const Case& k : cases) {
        const auto calls = Press(screen, k.handler, 1);
        ASSERT_FALSE(calls.empty()) << k.handler << " asked nothing of the SDK";
        // A result of 0 from rfind with start position 0 means that the call begins with the
        // expected text. Calls after the first are not looked at.
        EXPECT_EQ(calls.front().rfind(k.firstCall, 0), 0u) << k.handler << " led to " << calls.front();
    }
    EXPECT_FALSE(c.adaptiveBannerView || c.bannerView || c.nativeBannerView) << "every banner was destroyed";
    // The request rows of the table have loaded these two ads, and the interstitial has to be
    // ready for the show press that follows.
    ASSERT_TRUE(c.interstitialAd && c.staticAd);

    // The default wait of 0.1 s is short enough to find the counter panel still open.
    Press(screen, "ShowInterstitilAd");
    EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnGameOver);
    EXPECT_TRUE(c.AdsCounterPanel->ActiveSelf()) << "a ready interstitial comes after the pre-ad counter";
    EXPECT_EQ(AdController::adtypeToShow, "Interstial");
}

TEST_F(TestingAdsTest, RequestRewardedKeepsARewardedAdThatIsReady) {
    auto& c = AddController();
    c.canShowAds = c.isFirstAdsFlowdone = true;
    auto& screen = AddScreen();
    Run(1);
    EXPECT_EQ(Press(screen, "RequestRewardedAd", 1), std::vector<std::string>{"RewardedAd.Load(unit/rewarded)"});
    ASSERT_TRUE(c.IsRewardedAdAvailable());
    // Keeps the ad object itself, so the final comparison shows that it is the same one and not an
    // equal replacement.
    const auto ready = c.rewardedAd;
    // The second press may lead to other SDK calls. Only a new load of a rewarded ad is ruled out.
    for (const std::string& call : Press(screen, "RequestRewardedAd", 1))
        EXPECT_EQ(call.rfind("RewardedAd.Load", 0), std::string::npos) << "nothing is requested while one is ready";
    EXPECT_EQ(c.rewardedAd, ready);
}

TEST_F(TestingAdsTest, ShowButtonsAskForTheirAdMomentsAndThePauseMomentAlternates) {
    AdController::isInitialized = true;
    auto* c = engine::GameObject::Create("AdController")->AddComponent<ShowRecorder>();
    auto& screen = AddScreen();
    Frames(1);
    // The pause moment is pressed three times, because two presses could not tell real alternation
    // from a single change after the first.
    const std::pair<std::string, AdConstants::States> presses[] = {
        {"ShowStaticAd", AdConstants::States::OnPause},
        {"ShowStaticAd", AdConstants::States::OnPause},
        {"ShowStaticAd", AdConstants::States::OnPause},
        {"ShowInterstitilAd", AdConstants::States::OnGameOver},
        {"ShowRewardedAd", AdConstants::States::OnRewarded},
        {"ShowRewardedInterstitialAd", AdConstants::States::OnRewardedInterstitial},
    };
    for (const auto& [handler, moment] : presses) {
        // A wait of 0 s is enough, since the handler calls ShowAd directly on the recorder.
        Press(screen, handler, 0);
        EXPECT_EQ(AdConstants::currentState, moment) << handler;
    }
    // The three pause presses give static, interstitial, static. The game-over press then asks for
    // an interstitial on its own account, which is not part of the alternation.
    EXPECT_EQ(c->shown, (std::vector<AdType>{AdType::STATIC, AdType::INTERSTITIAL, AdType::STATIC, AdType::INTERSTITIAL,
                                             AdType::REWARDED, AdType::REWARDED_INTERSTITIAL}));
}

TEST_F(TestingAdsTest, WithoutAControllerOnlyTheInternetCheckDoesAnything) {
    // None of the show handlers uses this moment, so one that set its moment before looking for a
    // controller would be noticed at the end.
    AdConstants::currentState = AdConstants::States::Default;
    auto& screen = AddScreen(false);
    Frames(1);
    // Lines from start-up are dropped, so the log must stay empty through all the presses that
    // follow.
    log->Clear();
    for (const auto& handler : kHandlers) {
        if (handler == "CheckInternet") continue;
        EXPECT_TRUE(Press(screen, handler).empty()) << handler;
    }
    // The message is built only when the check fails, that is, when there is at least one line.
    // This keeps front() from being called on an empty list.
    EXPECT_TRUE(log->Texts().empty()) << log->Texts().front();
    EXPECT_EQ(AdConstants::currentState, AdConstants::States::Default);
    Press(screen, "CheckInternet");
    // The internet is already known to work: the probe answers at once without a new check.
    EXPECT_TRUE(log->Contains("========== Internet Not Available =========="));
}

TEST_F(TestingAdsTest, TheInternetCheckLogsTheProbesAnswer) {
    test::TestHttpServer server;
    server.Route("/ok", {});
    // The server drops the connection for this page, which the probe has to report as no internet.
    server.Route("/closed", {.behaviour = test::TestHttpServer::Behaviour::CloseEarly});
    auto& screen = AddScreen();
    for (const auto& [page, line] : std::vector<std::pair<std::string, std::string>>{
             {"/closed", "========== Internet Not Available =========="},
             {"/ok", "========== Internet Available =========="}}) {
        // Each page starts from the offline state, so the "Available" answer for "/ok" has to come
        // from a probe that really ran.
        SetOnline(false);
        // The list of sites is replaced by the one local page, so the answer does not depend on a
        // network outside the test.
        OverrideResource("WebsiteSettingsData", "{\"websitesToPing\": [\"" + server.Url(page) + "\"]}");
        log->Clear();
        screen.CheckInternet();
        StepPolling(5);
        EXPECT_EQ(log->Count(line), 1) << page;
        // The text on the screen is a line break, a rule of 38 equals signs, another line break
        // and the newest log line.
        EXPECT_EQ(screen.debugText->text, "\n" + std::string(38, '=') + "\n" + log->Texts().back()) << page;
    }
}

TEST_F(TestingAdsTest, TheLogTextShowsTheNewestMainThreadLineOnlyWhileEnabled) {
    auto& screen = AddScreen();
    Frames(1);
    const std::string rule = "\n" + std::string(38, '=') + "\n";
    engine::Log::Info("first line");
    engine::Log::Warning("second line");
    // The second line has replaced the first, so the text never holds more than one message below
    // the rule.
    EXPECT_EQ(screen.debugText->text, rule + "second line") << "earlier lines are not kept";
    // Joining the thread before the check makes sure its line has been logged. The text must not
    // change, because the screen takes lines from the main thread alone.
    std::thread([] { engine::Log::Info("from the SDK's thread"); }).join();
    EXPECT_EQ(screen.debugText->text, rule + "second line");
    // A screen that is switched off keeps its old text. Switched on again, it follows new lines
    // but does not catch up on those it missed.
    screen.GetGameObject().SetActive(false);
    engine::Log::Info("while switched off");
    EXPECT_EQ(screen.debugText->text, rule + "second line");
    screen.GetGameObject().SetActive(true);
    engine::Log::Info("back on");
    EXPECT_EQ(screen.debugText->text, rule + "back on");

    engine::Destroy(&screen.debugText->GetGameObject());
    Frames(1);
    engine::Log::Info("no text element any more");  // nothing to show it on; nothing breaks
    // The reference to the destroyed text reads as empty, and this is how the screen can tell that
    // there is nothing left to write to.
    EXPECT_FALSE(screen.debugText);
}

// Reached after the kit's first scene, the screen's own controller object gives way: the first
// controller and its analytics manager stay and serve the screen.
TEST_F(TestingAdsTest, ReachedAfterTheKitsFirstSceneTheFirstControllerServesTheScreen) {
    LoadSceneText(R"({"objects": [{"template": "AdController", "id": "ads"}]})", "KitStart");
    Frames(1);
    // Both pointers are kept from before the second scene, so that the comparisons show the same
    // objects still serving and not fresh ones in their place.
    AdController* first = AdController::instance.Get();
    auto* analytics = kit::CorvelindAnalysisManager::Instance.Get();
    ASSERT_TRUE(first && analytics);
    LoadSceneText(ShippedText("scenes/TestingAds.json"), "TestingAds");
    // Gives the second controller time to start, notice the first and be removed.
    Frames(2);
    EXPECT_EQ(AdController::instance.Get(), first);
    EXPECT_EQ(kit::CorvelindAnalysisManager::Instance.Get(), analytics) << "the copy's manager died with its object";
    // The instance pointers alone would not reveal a leftover copy, so the objects themselves are
    // counted too.
    EXPECT_EQ(engine::FindObjectsOfType<AdController>(true).size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<kit::CorvelindAnalysisManager>(true).size(), 1u);
}

}  // namespace
