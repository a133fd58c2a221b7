/*
 * Plays the rating dialog from opening to closing, and checks the review routine and the loading
 * overlay that go with it. The tests open a shipped template, fire the click events of stars and
 * buttons, and then look at the lit stars, the final panel, the stored rated mark and the time
 * scale. Opening sets the time scale to 0 and closing sets it to 1, so a test that opens the
 * dialog twice has to close it in between. The last star taken decides what the rate button does:
 * from three upwards it marks the app as rated, below that it just closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/storage/Settings.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/InappReviewManager.h"
#include "kit/IOSRateMenuSupportManager.h"
#include "kit/NativeAndroidRateDialogListener.h"
#include "kit/PluginCallbacksTest.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using kit::AdConstants;
using kit::AdController;
using kit::NativeAndroidRateDialogListener;

class RatePromptTest : public kittest::AdControllerFixture {
protected:
    // The shipped dialog, opened and past its first frame.
    NativeAndroidRateDialogListener& Open(const std::string& templateName = "NativeAndroidRateDialogMenu") {
        engine::GameObject* root = engine::Resources::Instantiate(templateName);
        EXPECT_NE(root, nullptr) << templateName;
        Frames(1);
        // This goes through everything logged since the test began, so an error from before the
        // opening fails here as well.
        for (const auto& line : log->Lines())
            EXPECT_NE(line.level, engine::LogLevel::Error) << "opening " << templateName << ": " << line.text;
        return *root->GetComponent<NativeAndroidRateDialogListener>();
    }
    // Presses the star button named `name` as a player would (through its scene binding).
    void Tap(const std::string& name) {
        engine::GameObject* star = Obj(name);
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with its own checks.
        ASSERT_NE(star, nullptr) << name;
        star->GetComponent<engine::Button>()->onClick.Invoke();
    }
    // Fires the click event itself without asking whether the button is interactable, so a test
    // can press the rate button before a star has been chosen.
    static void Press(const engine::Ref<engine::Button>& button) { button.Get()->onClick.Invoke(); }
    // Gives one flag per star in the order of the dialog's list. A star counts as lit when it
    // shows the activeStar sprite, so after a tap on "2" the result is true, true, false, false,
    // false.
    static std::vector<bool> Lit(const NativeAndroidRateDialogListener& d) {
        std::vector<bool> lit;
        for (const auto& s : d.stars) lit.push_back(s.Get()->sprite == d.activeStar);
        return lit;
    }
    static bool Rated() { return !AdConstants::shouldDisplayRateMenu(); }
};

TEST_F(RatePromptTest, BothTemplatesOpenPausedWithTheTitleAndAnUnusableRateButton) {
    for (const char* name : {kit::PluginCallbacksTest::RateDialogLandscape, kit::PluginCallbacksTest::RateDialogPortrait}) {
        SCOPED_TRACE(name);
        // Starts every round at normal speed, so that the 0 checked next must come from this
        // dialog's opening.
        engine::Time::SetTimeScale(1);
        NativeAndroidRateDialogListener& dialog = Open(name);
        EXPECT_EQ(engine::Time::TimeScale(), 0);
        EXPECT_FALSE(dialog.rateButton.Get()->interactable);
        EXPECT_EQ(dialog.title.Get()->text, "Enjoying " + device->Application().productName);
        ASSERT_EQ(dialog.stars.size(), 5u);
        EXPECT_EQ(Lit(dialog), std::vector<bool>(5, false));
        EXPECT_FALSE(dialog.finalPanel.Get()->ActiveSelf());
        Press(dialog.exitButton);
        Frames(1);
        EXPECT_EQ(engine::Time::TimeScale(), 1);
        EXPECT_EQ(Obj(name), nullptr) << "the later button closes the dialog";
    }
    // Leaving through the exit button, twice by now, must not count as a rating.
    EXPECT_FALSE(Rated());
}

TEST_F(RatePromptTest, ARatingOfThreeOrMoreMarksTheAppRatedAndStartsTheReviewLowerOnlyCloses) {
    struct Case {
        std::vector<std::string> taps;
        std::vector<bool> lit;
        bool finalPanel;
        bool rated;
    };
    // Three is the lowest rating that counts as good. In the last case "4" lights four stars and
    // shows the final panel, then "1" leaves a single star lit. The panel stays, but the app is
    // not marked rated, because the latest tap decides.
    const std::vector<Case> cases{
        {{"4"}, {true, true, true, true, false}, true, true},
        {{"5"}, {true, true, true, true, true}, true, true},
        {{"3"}, {true, true, true, false, false}, true, true},
        {{"2"}, {true, true, false, false, false}, false, false},
        {{"4", "1"}, {true, false, false, false, false}, true, false},  // the panel stays once shown
    };
    AddController();
    engine::GameObject* holder = Obj("AdController");
    ASSERT_NE(holder, nullptr);
    auto* review = holder->AddComponent<kit::InappReviewManager>();
    // The review manager is handed to the controller by hand, so a good rating finds one to start.
    // The check after the loop, that no review was skipped, depends on this.
    AdController::instance.Get()->iapInstance = engine::Ref<kit::InappReviewManager>(review);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps.back() + " after " + std::to_string(c.taps.size()) + " tap(s)");
        // The rated mark lives in the stored settings and would carry over from one case to the
        // next. Without the delete, the case with "2" would still read as rated from the case with
        // "3".
        engine::Settings::DeleteKey(AdConstants::RateKey);
        NativeAndroidRateDialogListener& dialog = Open();
        for (const std::string& t : c.taps) Tap(t);
        EXPECT_EQ(Lit(dialog), c.lit);
        EXPECT_EQ(dialog.finalPanel.Get()->ActiveSelf(), c.finalPanel);
        EXPECT_TRUE(dialog.rateButton.Get()->interactable);
        Press(dialog.rateButton);
        EXPECT_EQ(Rated(), c.rated);
        EXPECT_EQ(engine::Time::TimeScale(), 1);
        // The dialog object is gone only after a frame has run, so the lookup has to wait for it.
        Frames(1);
        EXPECT_EQ(Obj("NativeAndroidRateDialogMenu"), nullptr);
    }
    EXPECT_FALSE(log->ContainsPart("in-app review skipped"));
}

TEST_F(RatePromptTest, StarsOutsideOneToFiveAreRefusedAndChangeNothing) {
    NativeAndroidRateDialogListener& dialog = Open();
    // The names cover the values just outside the range (0 and 6), a negative number, a digit
    // followed by a letter, and names with no number at all. In "3a" the leading 3 must not be
    // taken as a rating.
    for (const char* name : {"0", "6", "-1", "3a", "", "Star"}) {
        SCOPED_TRACE(name);
        engine::GameObject* bad = engine::GameObject::Create(name);
        dialog.starsClicked(bad);
        EXPECT_TRUE(log->ContainsPart(std::string("star \"") + name + "\" is not a rating from 1 to 5"));
        EXPECT_EQ(dialog.index, 1);
        EXPECT_FALSE(dialog.rateButton.Get()->interactable);
        EXPECT_EQ(Lit(dialog), std::vector<bool>(5, false));
    }
    // A null star is refused like a bad name, and the index keeps its value.
    dialog.starsClicked(nullptr);
    EXPECT_EQ(dialog.index, 1);
    Press(dialog.rateButton);  // the player can still leave
    // The index is still 1, which is below three, so the press closes the dialog without marking
    // the app rated.
    EXPECT_FALSE(Rated());
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

// There is no controller here and so no review manager to reach. The rated mark and the return to
// normal speed must not depend on the review being started.
TEST_F(RatePromptTest, AGoodRatingWithoutAReviewManagerStillMarksRatedAndCloses) {
    NativeAndroidRateDialogListener& dialog = Open();
    Tap("5");
    Press(dialog.rateButton);
    EXPECT_TRUE(Rated());
    EXPECT_TRUE(log->ContainsPart("in-app review skipped"));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(RatePromptTest, ClosingRunsTheGameAtFullSpeedWhateverItRanAtBefore) {
    // Half speed before opening shows that closing sets the time scale to 1 rather than bringing
    // back the earlier value.
    engine::Time::SetTimeScale(0.5f);
    NativeAndroidRateDialogListener& dialog = Open();
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Press(dialog.exitButton);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(RatePromptTest, PromptRateMenuOpensTheDialogByOrientationUntilTheAppIsRated) {
    AddController();
    Obj("AdController")->AddComponent<kit::InappReviewManager>();
    // The dialog is opened by this listener in answer to the prompt, so it has to be in the scene
    // before PromptRateMenu is called.
    engine::GameObject::Create("PluginCallbacks")->AddComponent<kit::PluginCallbacksTest>();
    device->SetOrientation(engine::ScreenOrientation::Portrait);
    AdController::instance.Get()->PromptRateMenu(true);
    Frames(1);
    engine::GameObject* root = Obj("PotraitNativeAndroidRateDialogMenu");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Tap("4");
    Press(root->GetComponent<NativeAndroidRateDialogListener>()->rateButton);
    Frames(1);
    EXPECT_TRUE(Rated());
    // The fallback of 1 differs from the expected 0, so the check passes only if a 0 was really
    // stored. A missing key would read as 1.
    EXPECT_EQ(engine::Settings::GetInt(AdConstants::RateKey, 1), 0);
    AdController::instance.Get()->PromptRateMenu(true);
    Frames(1);
    EXPECT_EQ(Obj("PotraitNativeAndroidRateDialogMenu"), nullptr) << "not offered again once rated";
}

TEST_F(RatePromptTest, TheReviewRoutineWaitsATenthOfARealSecondEvenWhilePaused) {
    auto* review = engine::GameObject::Create("Review")->AddComponent<kit::InappReviewManager>();
    engine::Time::SetTimeScale(0);
    bool ended = false;
    // The coroutine gets the manager and the flag as parameters and captures nothing. Captures
    // would live in the temporary lambda, which is gone by the time the routine resumes, while
    // parameters are kept in the coroutine's own frame. The flag is held by reference, so it has
    // to outlive the routine.
    review->StartCoroutine([](kit::InappReviewManager& r, bool& done) -> engine::Routine {
        co_await r.requireRate();
        done = true;
    }(*review, ended));
    // The routine is still waiting after 0.05 s, and 0.15 s in total is past the tenth of a
    // second. The time scale is 0 throughout, so a wait in scaled time would never end.
    Step(0.05);
    EXPECT_FALSE(ended);
    Step(0.1);
    EXPECT_TRUE(ended);
    engine::Time::SetTimeScale(1);
}

TEST_F(RatePromptTest, TheSupportOverlayShowsLoadingForAboutPointEightThreeRealSecondsWhilePaused) {
    // The scene starts with "Loading" hidden and "Ok" shown, the reverse of what is expected after
    // the first frame, so the component must have switched both itself.
    LoadSceneText(R"({"objects": [
      {"id": "overlay", "name": "Overlay", "components": [
        {"type": "IOSRateMenuSupportManager", "txt_Loading": "loading", "txt_Ok": "ok"},
        {"type": "Button", "onClick": [{"target": "overlay", "op": "okButtonCLicked"}]}],
       "children": [
        {"id": "loading", "name": "Loading", "active": false, "components": [{"type": "Text", "text": "Loading..."}]},
        {"id": "ok", "name": "Ok", "components": [{"type": "Text", "text": "Ok"}]}]}]})");
    Frames(1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Obj("Loading")->ActiveSelf());
    EXPECT_FALSE(Obj("Ok")->ActiveSelf());
    // The wait is 1 / 1.2, about 0.833 s. The first step stops short of it at roughly 0.78 s, and
    // the next reaches about 0.88 s.
    Step(0.78);
    EXPECT_TRUE(Obj("Loading")->ActiveSelf()) << "still loading before 1 / 1.2 s";
    Step(0.1);
    EXPECT_FALSE(Obj("Loading")->ActiveSelf());
    EXPECT_TRUE(Obj("Ok")->ActiveSelf());
    // The end of the loading wait does not resume the game. That is left to the press of the
    // button.
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Obj("Overlay")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    Frames(1);
    EXPECT_EQ(Obj("Overlay"), nullptr);
}

}  // namespace
