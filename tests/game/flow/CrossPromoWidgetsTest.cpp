/*
 * Plays the game's own build list from its first scene to the menu and on to the level, and checks
 * the promotion widgets in both. In each scene the picture and the video widget must show an app
 * and keep clear of the controls. A tap on the picture has to open the store page of the app it
 * shows. The rotations that choose the apps are static and outlive a scene, so the fixture sets
 * them back around the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneLoader.h"
#include "engine/services/platform/SimulatedVideoPlayer.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/LoadingScript.h"
#include "kit/AdWidget.h"
#include "kit/CrossPromoManager.h"
#include "kit/VideoAdWidget.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

// The cross-promotion widgets as the menu and the level ship them, in the game's own build.
class CrossPromoWidgetsTest : public flowtest::FlowFixture {
protected:
    // Reset before and after the test: the first gives it a known start whatever ran earlier, the
    // second leaves the counters at 0 for the tests that follow.
    CrossPromoWidgetsTest() { ResetRotations(); }
    ~CrossPromoWidgetsTest() override { ResetRotations(); }
    static void ResetRotations() {
        kit::CrossPromoManager::seq_CrossPromo = 0;
        kit::AdWidget::customWidetSequence = 0;
        kit::VideoAdWidget::customWidetSequence = 0;
    }
    bool OverlayHidden() {
        auto* group = game::LoadingScript::Instance()->GetGameObject().GetComponent<engine::CanvasGroup>();
        return group && group->alpha == 0.0f;
    }
    // The comparisons are strict, so rectangles that share only an edge do not overlap. One that
    // spans x from 0 to 100 and another that begins at 100 are beside each other.
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    // Both widgets of the screen show an app, and none lies over a control of `screen` (shown
    // or not) that a person presses there.
    void ExpectWidgetsBesideTheControlsOf(const std::string& screen) {
        auto* image = Get<kit::AdWidget>("CrossPromoWidget");
        auto* video = Get<kit::VideoAdWidget>("CrossPromoVideoWidget");
        // A fatal check leaves only this helper, and the test that called it goes on. It guards
        // the uses of both pointers below.
        ASSERT_TRUE(image && video) << screen;
        EXPECT_FALSE(image->appId.empty()) << screen;
        EXPECT_TRUE(image->renderImage->GetGameObject().ActiveSelf()) << screen;
        EXPECT_TRUE(video->adAread->ActiveSelf()) << screen;
        EXPECT_TRUE(services.video->IsPlaying()) << screen;
        std::vector<engine::Component*> controls;
        // Passing true takes in controls that are switched off now, since they may be shown later
        // in the same place.
        for (auto* b : Obj(screen)->GetComponentsInChildren<engine::Button>(true)) controls.push_back(b);
        for (auto* s : Obj(screen)->GetComponentsInChildren<engine::Slider>(true)) controls.push_back(s);
        for (engine::GameObject* widget : {&image->GetGameObject(), &video->GetGameObject()}) {
            const engine::Rect area = widget->GetComponent<engine::RectTransform>()->ScreenRect();
            for (engine::Component* control : controls) {
                // Controls on a full-screen panel are pressed only while that panel covers the widgets.
                auto* panel = control->GetGameObject().GetTransform().Parent();
                if (panel && panel->GetGameObject().Name().ends_with("Panel")) continue;
                // The widgets contain buttons of their own, which naturally lie inside the
                // widget's area and would always be reported.
                if (control->GetGameObject().GetComponentInParent<kit::AdWidget>() ||
                    control->GetGameObject().GetComponentInParent<kit::VideoAdWidget>())
                    continue;  // a widget's own tap target
                auto* rect = control->GetGameObject().GetComponent<engine::RectTransform>();
                EXPECT_FALSE(Overlap(area, rect->ScreenRect()))
                    << screen << ": " << widget->Name() << " lies over " << control->GetGameObject().Name();
            }
        }
    }
};

TEST_F(CrossPromoWidgetsTest, TheMenuAndTheLevelPromoteTheAppsBesideTheirControlsAndATapOpensTheStore) {
    ASSERT_TRUE(engine::SceneLoader::LoadBuildList(*runtime));
    runtime->LoadScene(0);
    Frames(1);
    // Waits for the overlay as well as for the scene name, because the scene is already active
    // while the overlay still fades. The limit of 22 seconds covers the scenes before the menu.
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "MainMenu" && OverlayHidden(); }, 22)) << ActiveScene();
    Step(1.5);
    ExpectWidgetsBesideTheControlsOf("MainMenu");
    // Read before the tap, so the link is compared with the app that was on show when it was
    // pressed.
    const std::string promoted = Get<kit::AdWidget>("CrossPromoWidget")->appId;
    Tap("TapArea");
    // Compares the whole list of opened links, so a second link from the same tap would fail too.
    EXPECT_EQ(services.links->Opened(), (std::vector<std::string>{"market://details?id=" + promoted}));

    Tap("PlayButton");
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene" && OverlayHidden(); }, 10)) << ActiveScene();
    Step(1.5);
    // The widgets carry the same names in the level, but the controls to keep clear of are those
    // under the HUD.
    ExpectWidgetsBesideTheControlsOf("HUD");
    EXPECT_TRUE(Get<kit::AdWidget>("CrossPromoWidget")->isCustomWidget) << "the level shows its own pictures";
}

}  // namespace
