/*
 * Raises the static events of AdController by hand and checks how a PluginCallbacksTest component
 * answers them. Each test puts the listener on a game object named "PluginCallbacks", raises
 * events and then reads the recorded log, the active scene or the objects that appeared. Since the
 * events are static, they can be raised with no controller in the scene, and some tests use that
 * on purpose. The log is not cleared within a test, so the expected counts are running totals over
 * everything raised so far.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/storage/Settings.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/PluginCallbacksTest.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using kit::AdController;
using kit::PluginCallbacksTest;

class PluginCallbacksTestTest : public kittest::AdControllerFixture {
protected:
    // The component belongs to its game object, so the returned reference is good only until that
    // object is destroyed.
    PluginCallbacksTest& AddListener() {
        return *engine::GameObject::Create("PluginCallbacks")->AddComponent<PluginCallbacksTest>();
    }
    // Scenes "A", "B", ... of the build; the first one active.
    void Build(int scenes) {
        // For 3 scenes the loop loads "A", "B" and "C" in turn, which leaves "C" active. The extra
        // load of "A" afterwards moves back to the first one.
        for (int i = 0; i < scenes; ++i) LoadSceneText(R"({"objects": []})", std::string(1, static_cast<char>('A' + i)));
        LoadSceneText(R"({"objects": []})", "A");
    }
    std::string Scene() const { return runtime->ActiveScene().name; }
};

TEST_F(PluginCallbacksTestTest, EveryEventIsLoggedWhileEnabledAndNeverOnceDisabled) {
    // The table holds pointers to the static events, so raising through an entry reaches the same
    // event the listener subscribed to. Each text is the whole expected line.
    const std::vector<std::pair<kit::AdControllerEvent<>*, std::string>> lines{
        {&AdController::noRewardedVideoMethod,
         "=========================================================== PLUGIN No Rewards"
         "==========================================================="},
        {&AdController::cancelRewardedAdMethod, "========== Cancel Reward ================="},
        {&AdController::rewardedAdLoadMethod, "rewarded ad loaded"},
        {&AdController::rewardedAdLoadFailedMethod, "Fail to load rewarded ad"},
        {&AdController::rewardedAdShowingMethod, "Showing rewarded ad"},
        {&AdController::rewardedAdShowingFailedMethod, "Showing Failed rewarded ad"},
        {&AdController::rewardedInterstitialAdLoadMethod, "rewarded Interstitial ad loaded"},
        {&AdController::rewardedInterstitialAdLoadFailedMethod, "Fail to load rewarded Interstitial ad"},
        {&AdController::rewardedInterstitialAdShowingMethod, "Showing rewarded Interstitial ad"},
        {&AdController::rewardedInterstitialAdShowingFailedMethod, "Showing Failed rewarded Interstitial ad"},
        {&AdController::bannerLoadingSuccessfulMethod, "banner load successful"},
        {&AdController::bannerLoadingFailedMethod, "banner failed to load"},
        {&AdController::adaptiveBannerLoadingSuccessfulMethod, "adaptive banner load successful"},
        {&AdController::adaptiveBannerLoadingFailedMethod, "adaptive banner failed to load"},
        {&AdController::nativeBannerShowMethod, "native banner load successful"},
        {&AdController::nativeBannerLoadingFailedMethod, "native banner failed to load"},
        {&AdController::staticAdLoadMethod, "static ad Loaded Successfully"},
        {&AdController::staticAdLoadFailedMethod, "static ad Load Failed"},
        {&AdController::staticAdShowingMethod, "static ad Showing Successfully"},
        {&AdController::staticAdShowingFailedMethod, "static ad Showing Failed"},
        {&AdController::staticAdClosedMethod, "static ad closed"},
        {&AdController::videoAdLoadMethod, "video ad Loaded Successfully"},
        {&AdController::videoAdLoadFailedMethod, "video ad Load Failed"},
        {&AdController::videoAdShowingMethod, "video ad Showing Successfully"},
        {&AdController::videoAdShowingFailedMethod, "video ad Showing Failed"},
        {&AdController::videoAdClosedMethod, "video ad closed"},
    };
    PluginCallbacksTest& listener = AddListener();
    for (const auto& [event, line] : lines) {
        SCOPED_TRACE(line);
        event->Raise();
        // A count of exactly 1 also shows that no earlier event in the table wrote this line.
        EXPECT_EQ(log->Count(line), 1);
    }
    listener.SetEnabled(false);
    for (const auto& [event, line] : lines) event->Raise();
    // The first round left one entry per line, so a count that is still 1 means the second round
    // added nothing.
    for (const auto& [event, line] : lines) EXPECT_EQ(log->Count(line), 1) << line;
    // These two events write none of the lines in the table, so their subscriptions are checked
    // directly. Raising them could change the scene or open a dialog.
    EXPECT_FALSE(AdController::loadNextScene.HasListeners());
    EXPECT_FALSE(AdController::reviewDialogMethod.HasListeners());

    // The listener is switched on again before it is destroyed. Otherwise the silence that follows
    // could come from its disabled state and would prove nothing about destruction.
    listener.SetEnabled(true);
    engine::Destroy(&listener.GetGameObject());
    Frames(1);
    AdController::videoAdClosedMethod.Raise();
    EXPECT_EQ(log->Count("video ad closed"), 1) << "a destroyed listener is never called";
}

// Raises the same event three times: without a controller, with showLogs off and with showLogs on.
// Only the third may write, so the total goes 0, 0, 1.
TEST_F(PluginCallbacksTestTest, TheEarnedRewardLineFollowsTheControllersLogSetting) {
    AddListener();
    AdController::gaveRewardMethod.Raise();
    EXPECT_EQ(log->Count("========== Earned Reward ================="), 0) << "no controller";
    auto& c = AddController();
    c.showLogs = false;
    AdController::gaveRewardMethod.Raise();
    EXPECT_EQ(log->Count("========== Earned Reward ================="), 0);
    c.showLogs = true;
    AdController::gaveRewardMethod.Raise();
    EXPECT_EQ(log->Count("========== Earned Reward ================="), 1);
}

TEST_F(PluginCallbacksTestTest, LoadNextSceneMovesOnOneSceneOfTheBuildAndNeverPastTheLast) {
    struct Case {
        int scenes;
        const char* before;
        const char* after;
    };
    // The three cases are a build with a single scene, a step from the first of three scenes, and
    // a start on the last one, where there is nothing to move on to.
    for (const Case k : {Case{1, "A", "A"}, Case{3, "A", "B"}, Case{3, "C", "C"}}) {
        SCOPED_TRACE(std::to_string(k.scenes) + " scenes from " + k.before);
        // All cases share one runtime, so the scene list is emptied first. Entries from the case
        // before would otherwise remain in it and could change which scene comes last.
        runtime->Build().clear();
        Build(k.scenes);
        // Build leaves "A" active, so a case that starts elsewhere has to load its scene once
        // more.
        if (std::string(k.before) != "A") LoadSceneText(R"({"objects": []})", k.before);
        ASSERT_EQ(Scene(), k.before);
        // The listener outlives scene loads, so the first one is reused. A second one would answer
        // the same event and could move on two scenes.
        if (!engine::FindObjectOfType<PluginCallbacksTest>()) AddListener();
        AdController::loadNextScene.Raise();
        Frames(2);
        EXPECT_EQ(Scene(), k.after);
    }
    EXPECT_NE(Obj("PluginCallbacks"), nullptr) << "the listener survives the scene loads";
}

TEST_F(PluginCallbacksTestTest, TheRateDialogFollowsTheScreensOrientationAndIsOfferedUntilRated) {
    // The two replacement templates hold nothing but a name, and the names differ, so the object
    // that appears tells which template was chosen.
    OverrideResource("NativeAndroidRateDialogMenu", R"({"name": "LandscapeRateDialog"})");
    OverrideResource("PotraitNativeAndroidRateDialogMenu", R"({"name": "PortraitRateDialog"})");
    AddController();
    AddListener();
    device->SetOrientation(engine::ScreenOrientation::Portrait);
    AdController::reviewDialogMethod.Raise();
    EXPECT_NE(Obj("PortraitRateDialog"), nullptr);
    EXPECT_EQ(Obj("LandscapeRateDialog"), nullptr);
    // Both orientations must lead to the landscape template. Together with the portrait round
    // before them this makes three log lines and two landscape dialogs.
    for (auto o : {engine::ScreenOrientation::PortraitUpsideDown, engine::ScreenOrientation::LandscapeLeft}) {
        device->SetOrientation(o);
        AdController::reviewDialogMethod.Raise();
    }
    EXPECT_EQ(log->Count("Rate event called"), 3);
    int landscape = 0;
    // A lookup by name cannot tell one dialog from two, so the roots of the loaded scenes are
    // counted instead.
    for (engine::Scene* s : runtime->LoadedScenes())
        for (auto& root : s->roots) landscape += root->Name() == "LandscapeRateDialog";
    EXPECT_EQ(landscape, 2) << "upside down counts as not portrait";

    kit::AdConstants::userHasRatedApp();
    AdController::reviewDialogMethod.Raise();
    EXPECT_EQ(log->Count("Rate event called"), 3) << "never offered again once rated";
}

TEST_F(PluginCallbacksTestTest, AMissingRateDialogTemplateIsLoggedAndNothingElseBreaks) {
    // With the overlay folder as the one root, the shipped template can't be found, and this test
    // writes no replacement into the overlay.
    engine::Resources::SetRoots({folder / "assets"});  // a build without the rating prompt
    AddListener();
    device->SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    AdController::reviewDialogMethod.Raise();
    EXPECT_TRUE(log->ContainsPart("\"NativeAndroidRateDialogMenu\" is not in the build"));
    // An ordinary event after the failed dialog shows that the listener is still subscribed and
    // working.
    AdController::videoAdClosedMethod.Raise();
    EXPECT_EQ(log->Count("video ad closed"), 1);
}

}  // namespace
