/*
 * Works the main menu through taps and slider touches and checks the stored settings, the texts,
 * the music, the recorded ad calls and the log. Tests reach the menu through Splash, whose overlay
 * loads it, and the menu's start code has run by the time ReachMenu returns. Stored values, remote
 * switches and the ad controller therefore have to be in place before that call. Ad calls collect
 * in one ordered list, which a test clears to look at a single tap.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/storage/Settings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/SoundManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

class MainMenuTest : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        Build({{"KitStart", flowtest::PlainScene("KitMarker")},
               {"Splash", flowtest::OverlayScene(0.25f, 0.02f)},
               {"MainMenu", flowtest::MenuScene()},
               {"Crime Scene", flowtest::PlainScene("LevelMarker")}});
    }
    bool OverlayHidden() { return Get<engine::CanvasGroup>("LoadingScreen")->alpha == 0.0f; }
    // From Splash into the menu, with its first frame run and the overlay gone.
    void ReachMenu() {
        Open("Splash");
        ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "MainMenu" && OverlayHidden(); }, 10));
    }
    std::string CoinText(int i) { return Get<engine::Text>("Coins" + std::to_string(i))->text; }
    float SliderValue(const std::string& name) { return Get<engine::Slider>(name)->Value(); }
    // Reads the music source itself and not the setting, so a test can tell an applied level from
    // one that was merely stored.
    float MusicVolume() { return game::SoundManager::Instance()->BG->volume; }
};

struct CoinCase {
    // No value and 0 are different cases: a stored 0 stays 0 and does not bring the starting 100
    // again.
    std::optional<int> stored;
    int balance;
};
void PrintTo(const CoinCase& c, std::ostream* os) {
    *os << "stored " << (c.stored ? std::to_string(*c.stored) : std::string("nothing"));
}

class MainMenuCoins : public MainMenuTest, public testing::WithParamInterface<CoinCase> {};

TEST_P(MainMenuCoins, AFreshInstallationGetsOneHundredCoinsAndAStoredBalanceIsKept) {
    if (GetParam().stored) engine::Settings::SetInt("Coins", *GetParam().stored);
    ReachMenu();
    // The fallback of -1 tells a missing key from a stored 0, so the first case also proves that
    // the starting 100 was written.
    EXPECT_EQ(engine::Settings::GetInt("Coins", -1), GetParam().balance);
    EXPECT_EQ(CoinText(0), std::to_string(GetParam().balance));
    EXPECT_EQ(CoinText(1), std::to_string(GetParam().balance));
}

INSTANTIATE_TEST_SUITE_P(Balances, MainMenuCoins,
                         testing::Values(CoinCase{std::nullopt, 100}, CoinCase{0, 0}, CoinCase{250, 250}));

TEST_F(MainMenuTest, TheSlidersShowTheStoredLevelsOrOneAndShowingThemStoresNothing) {
    engine::Settings::SetFloat("MusicLevel", 0.25f);
    ReachMenu();
    EXPECT_FLOAT_EQ(SliderValue("Music"), 0.25f);
    EXPECT_FLOAT_EQ(SliderValue("Sound"), 1.0f);
    // Setting the slider to its default of 1 must not count as a move by the player, which would
    // have created this key.
    EXPECT_FALSE(engine::Settings::HasKey("SoundLevel"));
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("MusicLevel"), 0.25f);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.25f) << "the music starts at the stored level";
}

TEST_F(MainMenuTest, MovingTheMusicSliderStoresItAndChangesTheRunningMusicAtOnce) {
    ReachMenu();
    TapSlider("Music", 0.25f);
    // A touch lands only near the asked position. The level is read back, and the closer
    // comparisons below use that value instead of 0.25.
    const float level = SliderValue("Music");
    EXPECT_NEAR(level, 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("MusicLevel", -1), level);
    EXPECT_FLOAT_EQ(MusicVolume(), level);
    EXPECT_FALSE(engine::Settings::HasKey("SoundLevel"));
}

TEST_F(MainMenuTest, MovingTheSoundSliderStoresItForTheNextEffects) {
    ReachMenu();
    TapSlider("Sound", 0.75f);
    const float level = SliderValue("Sound");
    EXPECT_NEAR(level, 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("SoundLevel", -1), level);
    // The sound level leaves the music alone. It shows in the next click, whose source carries the
    // new level as its volume.
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    Tap("Reward");
    auto* click = Get<engine::AudioSource>("ButtonClick");
    ASSERT_NE(click, nullptr) << "the click plays on a temporary object";
    EXPECT_FLOAT_EQ(click->volume, level);
}

TEST_F(MainMenuTest, WithoutAnAdControllerPlayClicksAndLoadsTheLevel) {
    AddUnreachableAdController();
    ReachMenu();
    Tap("Play");
    EXPECT_GE(CountNamed("ButtonClick"), 1);
    EXPECT_FALSE(OverlayHidden());
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene" && OverlayHidden(); }, 5));
    EXPECT_NE(Obj("LevelMarker"), nullptr);
    // An unreachable controller records nothing, through both loads, the menu's start and the tap.
    EXPECT_TRUE(calls.empty());
}

struct PlayCase {
    bool playSwitch;  // "Play_Button_Ad"
    std::vector<std::string> onPlay;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << "Play_Button_Ad " << (c.playSwitch ? "on" : "off"); }

class MainMenuPlay : public MainMenuTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(MainMenuPlay, PlayShowsTheInterstitialOnlyBehindItsSwitchAndAlwaysSendsItsEvent) {
    SetRemoteSwitches({{"Play_Button_Ad", GetParam().playSwitch}});
    AddAdController();
    ReachMenu();
    EXPECT_EQ(calls, (std::vector<std::string>{"HideBannerAd(NATIVE)", "CheckMyInternet", "HideBannerAd(NATIVE)",
                                               "ShowBannerAd"}))
        << "the first load's activation, then the menu's start";
    calls.clear();
    // The second tap must add nothing: the expected list holds one event and the start of one
    // load.
    Tap("Play");
    Tap("Play");  // the overlay now covers the button
    std::vector<std::string> expected = GetParam().onPlay;
    // The order counts: the ad, if there is one, precedes the event, and the load's banner swap
    // comes last. The swap appears because this is the second load of the run.
    expected.insert(expected.end(), {"event:Play_Button_Clicked", "HideBannerAd(BANNER)", "showNativeBannerAd"});
    EXPECT_EQ(calls, expected);
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene"; }, 5));
}

INSTANTIATE_TEST_SUITE_P(Switch, MainMenuPlay,
                         testing::Values(PlayCase{false, {}}, PlayCase{true, {"ShowAd(INTERSTITIAL)"}}));

TEST_F(MainMenuTest, AControllerWithoutAnalyticsStillShowsTheAdAndSendsNoEvent) {
    SetRemoteSwitches({{"Play_Button_Ad", true}});
    AddAdController(false);
    ReachMenu();
    calls.clear();
    Tap("Play");
    EXPECT_EQ(calls, (std::vector<std::string>{"ShowAd(INTERSTITIAL)", "HideBannerAd(BANNER)", "showNativeBannerAd"}));
}

TEST_F(MainMenuTest, TheSettingsPopupOpensAndClosesAndOnlyStoreAndWebLinksAreOpened) {
    ReachMenu();
    Tap("OpenSettings");
    ASSERT_TRUE(Active("Settings"));
    Tap("Rate");
    EXPECT_TRUE(log->Contains("Opening link market://details?id=com.scrubline.game"));
    Tap("Sneaky");
    EXPECT_TRUE(log->ContainsPart("Refused to open link \"file:///etc/passwd\""));
    // The logged refusal alone would not rule out that the link was opened as well.
    EXPECT_FALSE(log->ContainsPart("Opening link file:"));
    Tap("CloseSettings");
    EXPECT_FALSE(Active("Settings"));
}

TEST_F(MainMenuTest, RewardAddsOneHundredCoinsAndTheTextsFollow) {
    ReachMenu();
    Tap("Reward");
    // 100 from the menu's first start plus 100 for the tap.
    EXPECT_EQ(engine::Settings::GetInt("Coins"), 200);
    EXPECT_EQ(CoinText(0), "200");
    EXPECT_GE(CountNamed("ButtonClick"), 1);
}

}  // namespace
