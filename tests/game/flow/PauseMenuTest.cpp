/*
 * Checks the level's HUD: its pause menu, the level-complete buttons, the coins and the free-play
 * timer that offers an interstitial. A test goes through Splash and its overlay into MainMenu and
 * then opens the level directly, so the overlay's first load is over before Home or Restart starts
 * another. The HUD is reached through its shared instance, which belongs to the current level and
 * is replaced when the level loads again. Its timer follows game time, while the tests step in
 * real time and set the time scale to part the two.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/storage/Settings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/SoundManager.h"
#include "game/UIHandler.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

class PauseMenuTest : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        // MainMenu is a plain scene here: it makes no ad calls and gives no starting coins, so
        // what the tests count comes from the overlay and the HUD.
        Build({{"KitStart", flowtest::PlainScene("KitMarker")},
               {"Splash", flowtest::OverlayScene(0.25f, 0.02f)},
               {"MainMenu", flowtest::PlainScene("MenuMarker")},
               {"Crime Scene", flowtest::HudScene()}});
    }
    bool OverlayHidden() { return Get<engine::CanvasGroup>("LoadingScreen")->alpha == 0.0f; }
    // Through the overlay's first load into the level, whose HUD has run its start.
    void ReachLevel() {
        Open("Splash");
        ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "MainMenu" && OverlayHidden(); }, 10));
        Open("Crime Scene");
        // The HUD's start code runs in this frame. The calls it makes, and those of the loads
        // before it, are dropped below so that a test sees only what it causes itself.
        Frames(1);
        ASSERT_NE(Hud(), nullptr);
        calls.clear();
    }
    // The result must not be used after a scene change: the HUD goes with its level, and the
    // instance is then empty or a new object.
    game::UIHandler* Hud() { return game::UIHandler::Instance.Get(); }
    // Game seconds at which the free-play timer restarted, over `seconds` of play.
    std::vector<double> Expiries(double seconds) {
        std::vector<double> at;
        float before = Hud()->timeToShowAd;
        const double end = runtime->realTime + seconds;
        while (runtime->realTime < end) {
            Frames(1);
            // The timer counts down, so a value above the previous one means it restarted.
            // Comparing after each frame catches this, as a period is many frames long.
            if (Hud()->timeToShowAd > before) at.push_back(runtime->gameTime);
            before = Hud()->timeToShowAd;
        }
        return at;
    }
};

struct TimerCase {
    bool controller;
    bool sixtySwitch;  // "ChangeFreeplayAdTimeTo_60Sec"
    bool adSwitch;     // "AdAfterTimer_Freeplay_AdActive"
    // Game seconds. 60 needs both the controller and its switch; otherwise the period is 90.
    float period;
    int ads;           // interstitials offered over two periods
};
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << (c.controller ? "controller" : "no controller") << ", 60 s " << (c.sixtySwitch ? "on" : "off")
        << ", ad " << (c.adSwitch ? "on" : "off");
}

class FreePlayTimer : public PauseMenuTest, public testing::WithParamInterface<TimerCase> {};

TEST_P(FreePlayTimer, ExpiresEveryPeriodOfGameTimeAndOffersTheAdOnlyBehindItsSwitch) {
    const TimerCase c = GetParam();
    SetRemoteSwitches({{"ChangeFreeplayAdTimeTo_60Sec", c.sixtySwitch}, {"AdAfterTimer_Freeplay_AdActive", c.adSwitch}});
    if (c.controller) AddAdController();
    ReachLevel();
    EXPECT_TRUE(Hud()->AdtimerIsRunning);
    EXPECT_EQ(Hud()->tempTtime, c.period);
    const double start = runtime->gameTime;
    // The extra half second makes room for the second expiry and is far too short for a third:
    // with a period of 90 the run lasts 180.5 s.
    const std::vector<double> expiries = Expiries(2 * c.period + 0.5);
    ASSERT_EQ(expiries.size(), 2u);
    // The expiry is seen on the frame after the count reached 0.
    EXPECT_NEAR(expiries[0] - start, c.period, 0.05);
    EXPECT_NEAR(expiries[1] - expiries[0], c.period, 0.05);
    EXPECT_EQ(Count("ShowAd(INTERSTITIAL)"), c.ads);
}

// The first case has both switches on but no controller, so it stays at 90 and offers nothing. The
// last shows the timer restarting every 60 s even though no ad is offered.
INSTANTIATE_TEST_SUITE_P(Cases, FreePlayTimer,
                         testing::Values(TimerCase{false, true, true, 90, 0}, TimerCase{true, false, true, 90, 2},
                                         TimerCase{true, true, true, 60, 2}, TimerCase{true, true, false, 60, 0}));

TEST_F(PauseMenuTest, TheTimerCountsGameTimeAndStandsStillAtTimeScaleZero) {
    ReachLevel();
    runtime->timeScale = 0;
    const float left = Hud()->timeToShowAd;
    Step(5);
    EXPECT_EQ(Hud()->timeToShowAd, left);
    runtime->timeScale = 0.5f;
    Step(2);
    // 2 real seconds at half speed are 1 second of game time.
    EXPECT_NEAR(Hud()->timeToShowAd, left - 1.0f, 0.02f);
}

TEST_F(PauseMenuTest, PausingStopsTheTimerWithoutTouchingTimeAndResumingStartsAFullPeriod) {
    SetRemoteSwitches({{"AdAfterTimer_Freeplay_AdActive", true}});
    AddAdController();
    ReachLevel();
    // From 90 down to 5 takes about 85 s, inside the limit of 100 and before the first expiry.
    ASSERT_TRUE(RunUntil([&] { return Hud()->timeToShowAd <= 5; }, 100));
    runtime->timeScale = 0.5f;
    calls.clear();
    Tap("PauseButton");
    EXPECT_TRUE(Active("PausePanel"));
    EXPECT_FALSE(Hud()->AdtimerIsRunning);
    EXPECT_EQ(runtime->timeScale, 0.5f) << "the scene keeps running behind the pause menu";
    EXPECT_EQ(calls, (std::vector<std::string>{"HideBannerAd(BANNER)", "showNativeBannerAd", "event:Pause_Button_Clicked"}));

    const float left = Hud()->timeToShowAd;
    // 10 s at half speed are 5 s of game time, about all that was left, so a timer that kept
    // running would be at its end.
    Step(10);
    EXPECT_EQ(Hud()->timeToShowAd, left);
    EXPECT_EQ(Count("ShowAd(INTERSTITIAL)"), 0) << "nothing is offered while paused";

    calls.clear();
    Tap("ResumeButton");
    EXPECT_FALSE(Active("PausePanel"));
    EXPECT_TRUE(Hud()->AdtimerIsRunning);
    // Resuming sets the scale to 1 and not to the 0.5 that held before and during the pause. The
    // timer likewise gets a new 90 instead of the 5 or so that were left.
    EXPECT_EQ(runtime->timeScale, 1.0f);
    EXPECT_NEAR(Hud()->timeToShowAd, 90, 0.05f);
    EXPECT_EQ(calls, (std::vector<std::string>{"HideBannerAd(NATIVE)", "ShowBannerAd", "event:Resume_Button_Clicked"}));
}

class HudStart : public PauseMenuTest, public testing::WithParamInterface<bool> {};

// Its first frame checks the internet and puts the standard banner in place of the big one;
// with no controller to reach, nothing reaches the kit.
TEST_P(HudStart, TheHudChecksTheInternetAndSwapsTheBigBannerForTheStandardOneOnlyWithAController) {
    if (GetParam()) AddAdController();
    else AddUnreachableAdController();
    // ReachLevel will not do here, because it clears the very calls this test compares.
    Open("Splash");
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "MainMenu" && OverlayHidden(); }, 10));
    // With no controller to reach, the list is left uncleared, so the last check covers the
    // overlay's first load as well.
    if (GetParam()) calls.clear();
    Open("Crime Scene");
    Frames(1);
    ASSERT_NE(Hud(), nullptr);
    const std::vector<std::string> atStart = {"CheckMyInternet", "HideBannerAd(NATIVE)", "ShowBannerAd"};
    EXPECT_EQ(calls, GetParam() ? atStart : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Controller, HudStart, testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Live" : "None"); });

struct ButtonCase {
    std::string button;  // pressed in the open pause menu, or the Pause button itself
    std::string adSwitch;
    bool on;
    std::vector<std::string> expected;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.button << ", " << c.adSwitch << (c.on ? " on" : " off"); }

class PauseMenuButtons : public PauseMenuTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(PauseMenuButtons, EachButtonSendsItsEventAndShowsTheInterstitialOnlyBehindItsSwitch) {
    const ButtonCase c = GetParam();
    SetRemoteSwitches({{c.adSwitch, c.on}});
    AddAdController();
    ReachLevel();
    if (c.button != "PauseButton") {
        // The other buttons sit in the pause menu, and opening it makes calls of its own, which
        // have to go before the button is judged.
        Tap("PauseButton");
        calls.clear();
    }
    Tap(c.button);
    EXPECT_EQ(calls, c.expected);
}

// What a load adds at its start when it is not the first: the big banner takes the place of the
// standard one. Home and Restart end with these two calls.
const std::vector<std::string> kLoadStart = {"HideBannerAd(BANNER)", "showNativeBannerAd"};

// Works on its own copy of first, so the cases can share kLoadStart.
// Then({"event:Home_Button_Clicked"}, kLoadStart) gives the event followed by the two banner
// calls, in the order they are made.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// An allowed ad comes before the event. Pause swaps the banners ahead of both, while Home and
// Restart do so last, as part of the load they start.
INSTANTIATE_TEST_SUITE_P(
    Cases, PauseMenuButtons,
    testing::Values(
        ButtonCase{"PauseButton", "Pause_Button_Ad", false,
                   {"HideBannerAd(BANNER)", "showNativeBannerAd", "event:Pause_Button_Clicked"}},
        ButtonCase{"PauseButton", "Pause_Button_Ad", true,
                   {"HideBannerAd(BANNER)", "showNativeBannerAd", "ShowAd(INTERSTITIAL)", "event:Pause_Button_Clicked"}},
        ButtonCase{"HomeButton", "Home_Button_Ad", false, Then({"event:Home_Button_Clicked"}, kLoadStart)},
        ButtonCase{"HomeButton", "Home_Button_Ad", true,
                   Then({"ShowAd(INTERSTITIAL)", "event:Home_Button_Clicked"}, kLoadStart)},
        ButtonCase{"RestartButton", "Restart_Button_Ad", false, Then({"event:Restart_Button_Clicked"}, kLoadStart)},
        ButtonCase{"RestartButton", "Restart_Button_Ad", true,
                   Then({"ShowAd(INTERSTITIAL)", "event:Restart_Button_Clicked"}, kLoadStart)}));

struct LeaveCase {
    std::string button;
    std::string scene;
    bool fromPause;  // pressed in the pause menu, else in the level-complete panel
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.button; }

class PauseMenuLeave : public PauseMenuTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(PauseMenuLeave, HomeAndRestartWorkWithoutAnAdControllerAndLeaveTheHudAsItIs) {
    const LeaveCase c = GetParam();
    AddUnreachableAdController();
    ReachLevel();
    game::UIHandler* before = Hud();
    if (c.fromPause)
        Tap("PauseButton");
    else
        before->LevelComplete();
    // Tapping Pause may already have left a click object behind, so the count is taken after it
    // and only the difference is checked.
    const int clicks = CountNamed("ButtonClick");
    Tap(c.button);
    EXPECT_EQ(CountNamed("ButtonClick"), clicks + 1);
    // Leaving does not reset the old HUD: from the pause menu the panel stays open and the timer
    // stopped, and from the level-complete panel the timer is still running.
    EXPECT_EQ(before->pausePanel->ActiveSelf(), c.fromPause);
    EXPECT_EQ(before->AdtimerIsRunning, !c.fromPause);
    EXPECT_FALSE(OverlayHidden());
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == c.scene && OverlayHidden(); }, 5));
    if (c.scene == "Crime Scene") {
        ASSERT_NE(Hud(), nullptr);
        // The old HUD went with its level, so from here on this pointer may be compared but not
        // followed.
        EXPECT_NE(Hud(), before);
        EXPECT_FALSE(Active("PausePanel"));
        EXPECT_FALSE(Active("LevelCompletePanel"));
        EXPECT_TRUE(Hud()->AdtimerIsRunning);
        // The new timer does not wait for the overlay to go: 90 less the second the overlay stays
        // up is 89.
        EXPECT_NEAR(Hud()->timeToShowAd, 90 - 1.0f, 0.1f) << "a fresh HUD, 1 s after the overlay let it in";
    } else {
        EXPECT_NE(Obj("MenuMarker"), nullptr);
        // In MainMenu there is no HUD, and the instance must report that instead of holding on to
        // the old one.
        EXPECT_FALSE(game::UIHandler::Instance);
    }
    EXPECT_TRUE(calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, PauseMenuLeave,
                         testing::Values(LeaveCase{"HomeButton", "MainMenu", true},
                                         LeaveCase{"RestartButton", "Crime Scene", true},
                                         LeaveCase{"LevelCompleteHomeButton", "MainMenu", false},
                                         LeaveCase{"LevelCompleteRestartButton", "Crime Scene", false}));

TEST_F(PauseMenuTest, ThePauseMenuSlidersMoveTheStoredLevels) {
    ReachLevel();
    Tap("PauseButton");
    TapSlider("PauseMusicSlider", 0.25f);
    const float music = Get<engine::Slider>("PauseMusicSlider")->Value();
    EXPECT_NEAR(music, 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("MusicLevel", -1), music);
    EXPECT_FLOAT_EQ(game::SoundManager::Instance()->BG->volume, music);
    TapSlider("PauseSoundSlider", 0.75f);
    const float sound = Get<engine::Slider>("PauseSoundSlider")->Value();
    EXPECT_NEAR(sound, 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("SoundLevel", -1), sound);
    // Asked again after the second slider has moved, since neither may write the other's level.
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("MusicLevel", -1), music);
}

TEST_F(PauseMenuTest, RewardAddsOneHundredCoinsSilentlyAndTheCashTextsFollow) {
    ReachLevel();
    const int clicks = CountNamed("ButtonClick");
    Hud()->RewardPlayer();
    Hud()->RewardPlayer();
    Frames(1);
    // Two rewards on an empty balance: 0 + 100 + 100. The calls go straight to the HUD with no
    // button tapped, so the number of click objects must not change.
    EXPECT_EQ(engine::Settings::GetInt("Coins"), 200);
    EXPECT_EQ(CountNamed("ButtonClick"), clicks);
    EXPECT_EQ(Get<engine::Text>("CashText")->text, "200");
}

}  // namespace
