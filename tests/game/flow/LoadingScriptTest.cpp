/*
 * Runs the loading overlay through whole scene changes and checks what comes out of them: the bar,
 * the number, the overlay's visibility, the time scale, the recorded ad calls and the log. A test
 * registers its scenes and opens Splash, whose overlay loads MainMenu by itself when it sits at
 * build index 1; further loads are started by hand as coroutines. The overlay outlives the scene
 * it came from, so the helpers look it up by object name whatever scene is active. Loads wait in
 * one queue of the runtime, which some tests block on purpose.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/LoadingScript.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using flowtest::Json;

class LoadingScriptTest : public flowtest::FlowFixture {
protected:
    // KitStart, Splash (the overlay), MainMenu, Crime Scene.
    void StandardBuild(float addition, float wait) {
        // Splash has to stay at index 1, or ReachMenu would wait for a load that never starts. A
        // full bar takes 1 / addition ticks: 4 for 0.25, 200 for 0.005.
        Build({{"KitStart", flowtest::PlainScene("KitMarker")},
               {"Splash", flowtest::OverlayScene(addition, wait)},
               {"MainMenu", flowtest::PlainScene("MenuMarker")},
               {"Crime Scene", flowtest::PlainScene("LevelMarker")}});
    }
    game::LoadingScript* Overlay() { return Get<game::LoadingScript>("LoadingScreen"); }
    // The number counts ticks and not hundredths of the bar: after 3 ticks of 0.125 it reads "3 %"
    // while Fill() is 0.375.
    std::string Percent() { return Get<engine::Text>("LoadingProgress")->text; }
    float Fill() { return Get<engine::Image>("LoadingFill")->FillAmount(); }
    // Shown and Hidden each need both properties to agree. An overlay that is invisible but still
    // catches taps is neither, and fails whichever of the two a test expects.
    bool Shown() {
        auto* group = Get<engine::CanvasGroup>("LoadingScreen");
        return group->alpha == 1.0f && group->blocksRaycasts;
    }
    bool Hidden() {
        auto* group = Get<engine::CanvasGroup>("LoadingScreen");
        return group->alpha == 0.0f && !group->blocksRaycasts;
    }
    // Frames with the time scale forced to 0 before each one, until done() or `seconds` of real time.
    bool FrozenUntil(const std::function<bool()>& done, double seconds) {
        const double end = runtime->realTime + seconds;
        while (!done() && runtime->realTime < end) {
            // Each tick of a load sets the scale back to 1, so forcing 0 once would freeze time
            // only up to the next tick.
            runtime->timeScale = 0;
            Frames(1);
        }
        return done();
    }
    // From Splash to MainMenu with the overlay hidden again.
    void ReachMenu() {
        Open("Splash");
        // The overlay hides about 1 s of game time after the scene is in. Waiting for both keeps
        // that pending hide out of the next load.
        ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "MainMenu" && Hidden(); }, 10));
    }
    // Runs the routine on the overlay, which survives the scene change. Everything before the
    // routine's first wait happens inside this call, so callers can check it without running a
    // frame.
    void LoadFromOverlay(const std::string& scene) { Overlay()->StartCoroutine(Overlay()->AsynchronousLoad(scene)); }
};

struct AutoStartCase {
    int overlayIndex;   // where "Splash" sits in the build
    bool loadsMainMenu;
};
void PrintTo(const AutoStartCase& c, std::ostream* os) { *os << "Splash at index " << c.overlayIndex; }

class LoadingScriptAutoStart : public LoadingScriptTest, public testing::WithParamInterface<AutoStartCase> {};

TEST_P(LoadingScriptAutoStart, OnlyAnOverlayAtBuildIndexOneLoadsMainMenuByItself) {
    // "Other" keeps the two scenes apart: with the overlay at index 1 the build is KitStart,
    // Splash, Other, MainMenu, so simply loading the next scene would not pass.
    std::vector<std::pair<std::string, Json>> scenes = {{"KitStart", flowtest::PlainScene("KitMarker")},
                                                        {"Other", flowtest::PlainScene("OtherMarker")},
                                                        {"MainMenu", flowtest::PlainScene("MenuMarker")}};
    scenes.insert(scenes.begin() + GetParam().overlayIndex, {"Splash", flowtest::OverlayScene(0.25f, 0.02f)});
    Build(scenes);
    Open("Splash");
    // The result is ignored because two of the three cases are meant to use up the 5 s, which
    // gives an unwanted load time to show.
    RunUntil([&] { return ActiveScene() == "MainMenu" && Hidden(); }, 5);
    EXPECT_EQ(ActiveScene(), GetParam().loadsMainMenu ? "MainMenu" : "Splash");
    EXPECT_TRUE(Hidden());
}

INSTANTIATE_TEST_SUITE_P(Indexes, LoadingScriptAutoStart,
                         testing::Values(AutoStartCase{1, true}, AutoStartCase{2, false}, AutoStartCase{0, false}));

TEST_F(LoadingScriptTest, TicksCountRealSecondsWhileTheTimeScaleIsZeroAndTheHideWaitsForGameTime) {
    StandardBuild(0.125f, 0.1f);  // 8 ticks, 0.1 real seconds apart
    Open("Splash");
    runtime->timeScale = 0;
    Frames(1);  // the overlay starts its load
    ASSERT_TRUE(Shown());
    const double start = runtime->realTime;
    const double gameStart = runtime->gameTime;
    for (int tick = 1; tick <= 8; ++tick) {
        const std::string text = std::to_string(tick) + " %";
        ASSERT_TRUE(FrozenUntil([&] { return Percent() == text; }, 2)) << "tick " << tick;
        // The first tick is due 0.6 s after the start and the others follow 0.1 s apart, so tick 8
        // falls at 1.3 s and the activation below one wait later, at 1.4 s. The margin is below
        // half a tick, so a skipped or doubled wait fails.
        EXPECT_NEAR(runtime->realTime - start, 0.6 + 0.1 * (tick - 1), 0.035) << "tick " << tick;
        EXPECT_NEAR(Fill(), 0.125f * tick, 1e-6f);
        EXPECT_EQ(ActiveScene(), "Splash") << "the scene waits for the bar, although it is ready";
    }
    ASSERT_TRUE(FrozenUntil([&] { return ActiveScene() == "MainMenu"; }, 1));
    EXPECT_NEAR(runtime->realTime - start, 0.6 + 0.8, 0.05);
    EXPECT_EQ(runtime->gameTime, gameStart) << "no game time passed while the overlay counted";

    // The hide is a delayed call of 1 s of game time: it waits while time stands still.
    FrozenUntil([] { return false; }, 3);
    EXPECT_TRUE(Shown());
    runtime->timeScale = 1;
    // The two steps bracket the delay: at 0.9 s it has not run out, at 1.1 s it has. The 3 frozen
    // seconds before them must not count.
    Step(0.9);
    EXPECT_TRUE(Shown());
    Step(0.2);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Percent(), "0 %");
    EXPECT_EQ(Fill(), 0.0f);
}

TEST_F(LoadingScriptTest, TheNumberStopsAtOneHundredWhileTheBarKeepsFillingAndTheNextLoadCountsFromOne) {
    StandardBuild(0.005f, 0.0f);  // 200 ticks, one per frame
    Open("Splash");
    int last = 0;
    bool stepsOfOne = true;
    float fillAtHundred = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            const std::string text = Percent();
            const int shown = std::stoi(text);
            // The same number may be seen again, since it stays at 100 while the bar goes on. A
            // jump or a step back may not.
            if (shown != last && shown != last + 1) stepsOfOne = false;
            if (shown == 100 && last == 99) fillAtHundred = Fill();
            last = shown;
            return ActiveScene() == "MainMenu";
        },
        10));
    EXPECT_TRUE(stepsOfOne);
    EXPECT_EQ(last, 100);
    // 100 ticks of 0.005 fill half the bar; the margin is two ticks.
    EXPECT_NEAR(fillAtHundred, 0.5f, 0.01f);
    // The full bar and the 100 can be read only between the activation and the hide, which resets
    // both.
    EXPECT_EQ(Fill(), 1.0f);
    EXPECT_EQ(Percent(), "100 %");

    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 2));
    EXPECT_EQ(Percent(), "0 %");
    LoadFromOverlay("Crime Scene");
    EXPECT_TRUE(Shown());
    ASSERT_TRUE(RunUntil([&] { return Percent() != "0 %"; }, 1));
    EXPECT_EQ(Percent(), "1 %");
}

TEST_F(LoadingScriptTest, AFullBarWaitsUntilTheSceneIsReadyToActivate) {
    StandardBuild(0.25f, 0.02f);
    ReachMenu();
    // A held load ahead in the queue keeps the next one from being built.
    auto blocker = runtime->LoadSceneAsync("KitStart");
    blocker->allowSceneActivation = false;
    LoadFromOverlay("Crime Scene");
    // The bar's 4 short ticks are long over after 3 s, so the only thing still keeping the overlay
    // up is the held load ahead in the queue.
    Step(3);
    EXPECT_EQ(Fill(), 1.0f);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ActiveScene(), "MainMenu");
    blocker->allowSceneActivation = true;
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene"; }, 1));
    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 2));
}

TEST_F(LoadingScriptTest, ALoadSetsTheTimeScaleBackToOneAtItsStartEveryTickItsActivationAndTheHide) {
    StandardBuild(0.25f, 0.1f);  // 4 ticks
    ReachMenu();
    auto blocker = runtime->LoadSceneAsync("KitStart");  // holds the load once the bar is full
    blocker->allowSceneActivation = false;
    // Each phase begins with a scale other than 1, so finding 1 afterwards proves that the load
    // wrote it.
    runtime->timeScale = 0.25f;
    LoadFromOverlay("Crime Scene");
    EXPECT_EQ(runtime->timeScale, 1.0f) << "at the start";
    for (int tick = 1; tick <= 4; ++tick) {
        runtime->timeScale = 0.25f;
        const std::string text = std::to_string(tick) + " %";
        ASSERT_TRUE(RunUntil([&] { return Percent() == text; }, 2)) << "tick " << tick;
        EXPECT_EQ(runtime->timeScale, 1.0f) << "tick " << tick;
    }
    RunUntil([] { return false; }, 0.3);  // the bar is full; the routine waits for the load
    // The counter-check: while the load is held, a lower scale has to survive 5 frames. Code that
    // wrote 1 on every frame would pass the other phases but not this one.
    runtime->timeScale = 0.25f;
    Frames(5);
    ASSERT_EQ(runtime->timeScale, 0.25f) << "nothing touches it while the load is held";
    blocker->allowSceneActivation = true;
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene"; }, 1));
    EXPECT_EQ(runtime->timeScale, 1.0f) << "at the activation";
    runtime->timeScale = 0.5f;
    // At half speed the 1 s of game time before the hide takes about 2 s of real time, hence the
    // longer limit.
    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 3));
    EXPECT_EQ(runtime->timeScale, 1.0f) << "at the hide";
}

TEST_F(LoadingScriptTest, OnlyTheFirstLoadOfTheProcessKeepsTheBannersAndEveryActivationHidesTheBigBanner) {
    StandardBuild(0.25f, 0.02f);
    AddAdController();
    ReachMenu();
    // The first load makes no banner call at its start, so this single entry comes from its
    // activation.
    EXPECT_EQ(calls, (std::vector<std::string>{"HideBannerAd(NATIVE)"}));

    calls.clear();
    LoadFromOverlay("Crime Scene");
    // No frame has run since the call: a later load swaps the standard banner for the big one at
    // once, and hides the big one when the scene activates.
    EXPECT_EQ(calls, (std::vector<std::string>{"HideBannerAd(BANNER)", "showNativeBannerAd"}));
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene"; }, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"HideBannerAd(BANNER)", "showNativeBannerAd", "HideBannerAd(NATIVE)"}));
}

TEST_F(LoadingScriptTest, WithoutAnAdControllerLoadsRunWithoutBannerCalls) {
    StandardBuild(0.25f, 0.02f);
    ReachMenu();
    LoadFromOverlay("Crime Scene");
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene" && Hidden(); }, 5));
    // Two loads have finished and the flag is still set: without a controller it is not used up.
    EXPECT_TRUE(game::LoadingScript::OneTimeOnly);
    EXPECT_FALSE(log->ContainsPart("LoadingScript"));
}

struct FirstStartCase {
    bool controller;
    bool appOpenSwitch;  // "First_Time_AppOpen"
    bool oneTimeOnlyAfter;
    int appOpenCalls;
};
void PrintTo(const FirstStartCase& c, std::ostream* os) {
    *os << (c.controller ? "controller" : "no controller") << ", switch " << (c.appOpenSwitch ? "on" : "off");
}

class LoadingScriptFirstStart : public LoadingScriptTest, public testing::WithParamInterface<FirstStartCase> {};

TEST_P(LoadingScriptFirstStart, TheFirstOpenAppOpenAdIsAskedForOnlyWithALiveControllerAndItsSwitch) {
    const FirstStartCase c = GetParam();
    StandardBuild(0.25f, 0.02f);
    SetRemoteSwitches({{"First_Time_AppOpen", c.appOpenSwitch}});
    if (c.controller) AddAdController();
    ReachMenu();
    EXPECT_EQ(game::LoadingScript::OneTimeOnly, c.oneTimeOnlyAfter);
    EXPECT_EQ(Count("ShowAppOpenAdAtFirstTimeIfAvailable"), c.appOpenCalls);
}

// The middle case shows that a live controller clears the flag even when its switch is off and no
// ad is asked for.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingScriptFirstStart,
                         testing::Values(FirstStartCase{false, true, true, 0}, FirstStartCase{true, false, false, 0},
                                         FirstStartCase{true, true, false, 1}));

struct BadLoadCase {
    float addition;
    std::string scene;
    std::string activeAfter;
    std::string logPart;
};
void PrintTo(const BadLoadCase& c, std::ostream* os) { *os << "addition " << c.addition << ", scene " << c.scene; }

class LoadingScriptBadLoad : public LoadingScriptTest, public testing::WithParamInterface<BadLoadCase> {};

TEST_P(LoadingScriptBadLoad, ALoadThatCannotFinishIsLoggedAndNeverLeavesTheOverlayUp) {
    const BadLoadCase c = GetParam();
    StandardBuild(0.25f, 0.02f);
    ReachMenu();
    // Changed after ReachMenu, so the logged message can come only from the load under test.
    Overlay()->addition = c.addition;
    LoadFromOverlay(c.scene);
    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 5)) << "the overlay stayed up";
    EXPECT_EQ(ActiveScene(), c.activeAfter);
    EXPECT_TRUE(log->ContainsPart(c.logPart));

    // The overlay still works afterwards.
    Overlay()->addition = 0.25f;
    LoadFromOverlay("KitStart");
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "KitStart" && Hidden(); }, 5));
}

// An unknown scene leaves MainMenu active. With an addition of 0 or below the bar could never
// fill, so the load has to end without it, and the scene still comes in.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingScriptBadLoad,
                         testing::Values(BadLoadCase{0.25f, "Nowhere", "MainMenu", "scene 'Nowhere' could not be loaded"},
                                         BadLoadCase{0.0f, "Crime Scene", "Crime Scene", "addition is 0.000000, not above 0"},
                                         BadLoadCase{-1.0f, "Crime Scene", "Crime Scene", "not above 0"}));

TEST_F(LoadingScriptTest, AnOverlayDestroyedDuringALoadStillLetsTheSceneIn) {
    StandardBuild(0.25f, 0.02f);
    ReachMenu();
    // The load runs on a component of the menu's scene, as Play starts it.
    auto* host = engine::GameObject::Create("Host")->AddComponent<engine::CanvasGroup>();
    // The routine belongs to the overlay but runs on Host, so its run is not tied to the overlay's
    // life. The load it holds must be let go even after the overlay is gone.
    host->StartCoroutine(Overlay()->AsynchronousLoad("Crime Scene"));
    // Two frames start the load but are too few for the bar's 4 ticks, so the overlay is destroyed
    // in the middle of it.
    Frames(2);
    engine::Destroy(&Overlay()->GetGameObject());
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene"; }, 3)) << "the held load blocked every later one";
    runtime->LoadScene("KitStart");
    Frames(1);
    EXPECT_EQ(ActiveScene(), "KitStart");
}

TEST_F(LoadingScriptTest, ALaterCopyOfTheOverlayDestroysItselfAndTheFirstKeepsItsFields) {
    StandardBuild(0.25f, 0.02f);
    ReachMenu();
    game::LoadingScript* first = Overlay();
    // The scene gives 0.02, so a copy that replaced the first overlay or wrote to its fields would
    // show up in this value.
    first->wait = 0.05f;
    runtime->LoadScene("Splash");
    Frames(2);
    EXPECT_EQ(CountNamed("LoadingScreen"), 1);
    EXPECT_EQ(game::LoadingScript::Instance(), first);
    EXPECT_EQ(first->wait, 0.05f);
}

}  // namespace
