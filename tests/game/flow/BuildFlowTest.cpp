#include <gtest/gtest.h>

#include "engine/core/SceneLoader.h"
#include "engine/storage/Settings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/LoadingScript.h"
#include "game/SoundManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

// The game's own build list and scenes, from the first scene to the level, as a person starts it.
class BuildFlowTest : public flowtest::FlowFixture {
protected:
    bool OverlayHidden() {
        auto* overlay = game::LoadingScript::Instance();
        auto* group = overlay->GetGameObject().GetComponent<engine::CanvasGroup>();
        return group && group->alpha == 0.0f && !group->blocksRaycasts;
    }
};

TEST_F(BuildFlowTest, TheFirstSceneLeadsThroughTheOverlayToTheMenuAndPlayOpensTheLevel) {
    ASSERT_TRUE(engine::SceneLoader::LoadBuildList(*runtime));
    ASSERT_EQ(runtime->BuildIndexOf("Splash"), 1);
    ASSERT_EQ(runtime->BuildIndexOf("MainMenu"), 2);
    ASSERT_EQ(runtime->BuildIndexOf("Crime Scene"), 3);
    runtime->LoadScene(0);
    Frames(1);
    // The kit's logo scene stays up to 12 s (less once the ads have started) before "Splash".
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "MainMenu" && OverlayHidden(); }, 22)) << ActiveScene();

    EXPECT_EQ(Get<engine::Text>("CoinsText")->text, "100");
    EXPECT_EQ(engine::Settings::GetInt("Coins"), 100);
    EXPECT_EQ(Get<engine::Slider>("MusicSlider")->Value(), 1.0f);
    EXPECT_EQ(Get<engine::Slider>("SoundSlider")->Value(), 1.0f);
    EXPECT_EQ(CountNamed("SoundManager"), 1) << "the menu's copy gave way to the one from Splash";
    EXPECT_TRUE(game::SoundManager::Instance()->BG->IsPlaying());

    Tap("PlayButton");
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Crime Scene" && OverlayHidden(); }, 10)) << ActiveScene();
    EXPECT_EQ(CountNamed("LoadingScreen"), 1);
    EXPECT_FALSE(log->ContainsPart("couldn't be loaded"));
}

}  // namespace
