/*
 * Follows a piece of trash from gaze to pickup: looking at it offers the hand button, and pressing
 * that collects the item only if the dustbin is the chosen tool. A successful pickup marks the
 * item, raises the task's count, plays a sound and starts a shrink and a flight to the dustbin.
 * The fixture builds the HUD, tasks, player, sounds and wheel that this path runs through, and the
 * tests choose a tool first and then look and press.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "game/SimpleInteractableObj.h"
#include "game/Trash.h"
#include "tests/game/cleaning/CleaningFixture.h"

using namespace game;

namespace {

class TrashTest : public cleaningtest::CleaningFixture {
protected:
    void SetUp() override {
        hud = MakeHud();
        tasks = MakeTasks();
        player = MakePlayer();
        // The 2 s clip outlasts the short waits in these tests, so PickupSounds, which counts
        // effects still alive, does not miss one that has already ended.
        sounds = MakeSoundManager({Row(SoundName::Pickup, Clip("pickup", 2))});
        wheel = engine::GameObject::Create("Wheel")->AddComponent<RadialMenu>();
    }

    Trash* MakeTrash(const std::string& name, glm::vec3 at) {
        auto* o = engine::GameObject::Create(name);
        o->GetTransform().SetPosition(at);
        auto* trash = o->AddComponent<Trash>();
        auto* gaze = o->AddComponent<SimpleInteractableObj>();
        // Gazing at the item calls PickMe, which offers the pickup on the hand button rather than
        // collecting at once.
        gaze->interactEvent.AddListener([trash] { trash->PickMe(); });
        tasks.trash->trashObjects.push_back(trash);
        return trash;
    }
    // The gaze finds the item, then the hand button is pressed.
    void LookAndPress(Trash& trash) {
        auto* gaze = trash.GetGameObject().GetComponent<SimpleInteractableObj>();
        gaze->Interact();
        hud.hand->onClick.Invoke();
        // Looking away and withdrawing the button end the round, so a later call has to offer the
        // pickup afresh.
        gaze->NonInteract();
        UIHandler::DisableInteractBtn();
    }
    void Choose(const std::string& entry) {
        // Entries are looked up by operation name through reflection, so the strings in the tests
        // must match RadialMenu's operations exactly. A failed ASSERT leaves just this helper, not
        // the calling test.
        const engine::Operation* op = engine::TypeOf<RadialMenu>().FindOperation(entry);
        ASSERT_NE(op, nullptr) << entry;
        op->Call(*wheel, {});
    }
    int PickupSounds() { return LiveChildren(sounds->GetGameObject()) - 1; }

    Hud hud;
    Tasks tasks;
    Player player;
    SoundManager* sounds;
    RadialMenu* wheel;
};

// Each parameter pairs a wheel entry with whether it should collect.
class TrashToolTest : public TrashTest, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(TrashToolTest, OnlyTheDustbinCollects) {
    auto [entry, collects] = GetParam();
    Trash* trash = MakeTrash("Can", {0, 0, 3});
    // A second item keeps the trash task open, so that collecting the first does not also trigger
    // the end of all tasks.
    MakeTrash("Bottle", {1, 0, 3});
    Frames(1);
    Choose(entry);
    LookAndPress(*trash);

    EXPECT_EQ(trash->isPicked, collects);
    EXPECT_EQ(tasks.trash->doneCount, collects ? 1 : 0);
    EXPECT_EQ(PickupSounds(), collects ? 1 : 0);
    EXPECT_FALSE(hud.hand->GetGameObject().ActiveSelf()) << "the hand button is withdrawn either way";
    EXPECT_EQ(hud.hand->onClick.ListenerCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, TrashToolTest,
                         ::testing::Values(std::pair{"SimpleHand", false}, std::pair{"Broom", false},
                                           std::pair{"Sponge", false}, std::pair{"WaterBucket", false},
                                           std::pair{"Dustbin", true}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST_F(TrashTest, ACollectedItemShrinksWhileItFliesToWhereTheDustbinWas) {
    Trash* trash = MakeTrash("Can", {0, 0, 3});
    MakeTrash("Bottle", {1, 0, 3});
    player.controller->GetTransform().SetPosition({4, 1, -2});
    Frames(1);
    Choose("Dustbin");
    // Read before the press, since the player moves away afterwards and this is the point the item
    // must still reach.
    const glm::vec3 bin = player.dustbin->GetTransform().Position();
    LookAndPress(*trash);
    player.controller->GetTransform().SetPosition({-10, 0, 0});  // the end point was fixed at the press

    engine::Transform& t = trash->GetTransform();
    Step(0.15);
    EXPECT_GT(t.LocalScale().x, 0.0f);
    EXPECT_LT(t.LocalScale().x, 1.0f);
    // In total 0.35 s have passed, beyond the 0.3 s shrink but short of the flight's end; the next
    // step brings it to 0.55 s, when the item must have arrived.
    Step(0.2);
    EXPECT_EQ(t.LocalScale(), glm::vec3(0.0f)) << "shrunk after 0.3 s";
    EXPECT_GT(glm::distance(t.Position(), bin), 1e-3f) << "still flying";
    Step(0.2);
    EXPECT_LT(glm::distance(t.Position(), bin), 1e-4f);
}

TEST_F(TrashTest, PressingAgainAfterLookingAwayCountsNothingMore) {
    Trash* trash = MakeTrash("Can", {0, 0, 3});
    MakeTrash("Bottle", {1, 0, 3});
    Frames(1);
    Choose("Dustbin");
    LookAndPress(*trash);
    // The item is still in flight after 0.1 s, so it can be looked at again; being picked already
    // must keep the count and the sound at one.
    Step(0.1);
    LookAndPress(*trash);
    EXPECT_EQ(tasks.trash->doneCount, 1);
    EXPECT_EQ(PickupSounds(), 1);
}

TEST_F(TrashTest, TheLastItemOfTheLastTaskShowsTheWayBackWhileItIsStillFlying) {
    // This is the sole trash item, so collecting it completes the task. No frame runs after the
    // press, which shows that completion does not wait for the animation.
    Trash* trash = MakeTrash("Can", {0, 0, 3});
    Frames(1);
    Choose("Dustbin");
    LookAndPress(*trash);
    EXPECT_EQ(hud.objectiveText->text, "Go Back to your car.");
    EXPECT_TRUE(hud.objectivePanel->ActiveSelf());
    EXPECT_TRUE(tasks.carEnter->ActiveSelf());
    EXPECT_TRUE(tasks.system->areAllTasksDone);
    EXPECT_GT(trash->GetTransform().LocalScale().x, 0.0f) << "the shrink has not run yet";
}

TEST_F(TrashTest, WithoutALiveTaskSystemTheItemStaysForLater) {
    Trash* trash = MakeTrash("Can", {0, 0, 3});
    MakeTrash("Bottle", {1, 0, 3});
    Frames(1);
    Choose("Dustbin");
    tasks.system->GetGameObject().SetActive(false);  // empties TaskSystemHandler::Instance
    LookAndPress(*trash);
    // The item must not be marked when the pickup cannot be counted, or it could never be
    // collected later.
    EXPECT_FALSE(trash->isPicked);
    EXPECT_EQ(PickupSounds(), 0);
    EXPECT_TRUE(log->ContainsPart("no task system"));
}

}  // namespace
