/*
 * Checks the HUD component against the standard level: the cash texts it refreshes from the stored
 * balance, the objective panel, the hand button and the static Instance through which other code
 * reaches it. Some calls go through Instance and others are static functions of the class, so the
 * tests also cover what remains when Instance is empty.
 */
#include <gtest/gtest.h>

#include "engine/storage/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/UIHandler.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using gametest::Json;

class UIHandlerTest : public gametest::GameFixture {};

TEST_F(UIHandlerTest, CashTextsShowTheStoredBalanceEveryFrameAndZeroWithoutOne) {
    Load(gametest::StandardScene());
    Frames(1);
    EXPECT_EQ(Get<engine::Text>("Cash0")->text, "0");
    EXPECT_EQ(Get<engine::Text>("Cash1")->text, "0");
    // The balance is written straight to the store with no notice to the HUD; one frame is enough
    // for both texts to pick it up.
    engine::Settings::SetInt("Coins", 250);
    Frames(1);
    EXPECT_EQ(Get<engine::Text>("Cash0")->text, "250");
    EXPECT_EQ(Get<engine::Text>("Cash1")->text, "250");
}

TEST_F(UIHandlerTest, DisablingEmptiesInstanceAndEnablingDoesNotRestoreIt) {
    Load(gametest::StandardScene());
    ASSERT_EQ(game::UIHandler::Instance.Get(), Get<game::UIHandler>("HUD"));
    Obj("HUD")->SetActive(false);
    EXPECT_FALSE(game::UIHandler::Instance);
    Obj("HUD")->SetActive(true);
    // A frame runs after enabling, so a handler that registered itself again on its first update
    // would be caught too.
    Frames(1);
    EXPECT_FALSE(game::UIHandler::Instance);
    // With no Instance the static accessor returns null, so callers have to check the button
    // before they use it.
    EXPECT_EQ(game::UIHandler::InteractHandBtn(), nullptr);
}

TEST_F(UIHandlerTest, ASecondObjectiveReplacesTheTextAndThePanelStaysShown) {
    Load(gametest::StandardScene());
    EXPECT_FALSE(Active("ObjectivePanel"));
    game::UIHandler::Instance->ShowObjective("Go to your car.");
    EXPECT_TRUE(Active("ObjectivePanel"));
    game::UIHandler::Instance->ShowObjective("Go to crime scene.");
    EXPECT_TRUE(Active("ObjectivePanel"));
    EXPECT_EQ(Get<engine::Text>("ObjectiveText")->text, "Go to crime scene.");
}

TEST_F(UIHandlerTest, DisableInteractBtnHidesTheHandAndDropsItsCodeListenersOnly) {
    Json scene = gametest::StandardScene();
    // A binding made in the scene is not a listener and stays.
    gametest::ComponentOf(gametest::Node(scene, "HandBtn"), "Button")["onClick"] =
        Json::array({{{"target", "LevelComplete"}, {"op", "SetActive"}, {"arg", true}}});
    Load(scene);
    auto* hand = Get<engine::Button>("HandBtn");
    // Shown first, so that the hidden state checked below is the work of the call under test.
    hand->GetGameObject().SetActive(true);
    // Two listeners, so that removing just one would not pass.
    hand->onClick.AddListener([] {});
    hand->onClick.AddListener([] {});
    game::UIHandler::DisableInteractBtn();
    EXPECT_FALSE(Active("HandBtn"));
    EXPECT_EQ(hand->onClick.ListenerCount(), 0);
    EXPECT_EQ(hand->onClick.PersistentCount(), 1);
}

}  // namespace
