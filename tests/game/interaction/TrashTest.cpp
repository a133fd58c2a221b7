/*
 * Plays the trash task through in a loaded level, the way a player would. A test picks a tool on
 * the wheel, turns the gaze to an item and taps the hand button that appears; it then reads back
 * the item's picked flag, the task's count, the live pickup sounds and the item's transform. The
 * tool is chosen before the press, because the press acts with whatever tool is in hand. The scene
 * is built as JSON and loaded afresh by SetUp for each test, so counts start from zero.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/RadialMenu.h"
#include "game/TaskSystemHandler.h"
#include "game/Trash.h"
#include "game/TrashTaskHandler.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using gametest::Around;
using gametest::Json;

Json Vec(glm::vec3 v) { return Json::array({v.x, v.y, v.z}); }

// The standard level with the sound table, the four tools under the eye, the tool wheel and
// two pieces of trash: a can ahead and a bottle to the right, both in the trash task.
Json TrashScene() {
    Json scene = gametest::StandardScene();
    auto& objects = scene["objects"];
    objects.push_back({{"template", "SoundManager"}});
    // Tools start inactive, and the id doubles as the name, so the same string serves the player's
    // references below and the lookups in the tests.
    auto tool = [](const std::string& id, const std::string& type, glm::vec3 at) {
        return Json{{"id", id}, {"name", id}, {"active", false}, {"position", Vec(at)},
                    {"components", Json::array({{{"type", type}}})}};
    };
    // The bin gets an offset of its own because a test measures the distance from a flying item to
    // it; the other three sit at the eye's origin.
    gametest::Node(scene, "Eye")["children"].push_back(tool("Bin", "Dustbin", {0.4f, -0.6f, 0.75f}));
    gametest::Node(scene, "Eye")["children"].push_back(tool("Mop", "Mop", {0, 0, 0}));
    gametest::Node(scene, "Eye")["children"].push_back(tool("Sponge", "Sponge", {0, 0, 0}));
    gametest::Node(scene, "Eye")["children"].push_back(tool("Bucket", "WaterBucket", {0, 0, 0}));
    // Held by reference so that the four ids are written into the scene itself; a copy would be
    // lost on return.
    Json& player = gametest::ComponentOf(gametest::Node(scene, "Systems"), "PlayerController");
    player["myDustbin"] = "Bin";
    player["myMop"] = "Mop";
    player["mySponge"] = "Sponge";
    player["myWaterBucket"] = "Bucket";
    objects.push_back({{"id", "Wheel"}, {"name", "Wheel"}, {"components", Json::array({{{"type", "RadialMenu"}}})}});
    // Each item is its own event target: pressing the hand button on the can calls PickMe on the
    // Trash component of the can.
    for (auto [name, at] : {std::pair{"Can", Around(0)}, std::pair{"Bottle", Around(90)}}) {
        objects.push_back(
            {{"id", name},
             {"name", name},
             {"position", Vec(at)},
             {"components",
              Json::array({{{"type", "BoxCollider"}, {"size", Vec({0.3f, 0.3f, 0.3f})}},
                           {{"type", "SimpleInteractableObj"},
                            {"interactEvent", Json::array({{{"target", name}, {"component", "Trash"}, {"op", "PickMe"}}})}},
                           {{"type", "Trash"}}})}});
        // The task holds both items, so one pickup gives a count of 1 and leaves the task open,
        // and the second one finishes it.
        gametest::ComponentOf(gametest::Node(scene, "Tasks"), "TrashTaskHandler")["trashObjects"].push_back(name);
    }
    return scene;
}

class TrashTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        Load(TrashScene());
        Frames(1);
    }
    // The gaze finds the item, which offers the hand button; a finger taps it.
    void LookAndPress(const std::string& name) {
        LookAt(name);
        // A failed ASSERT returns from this helper only: the tap is skipped, but the calling test
        // carries on.
        ASSERT_TRUE(Active("HandBtn")) << name << " offers no hand button";
        Tap("HandBtn");
    }
    // Calls the wheel entry by its reflected name, so the string must match an operation
    // registered for RadialMenu; an unknown name fails here instead of calling through null.
    void Choose(const std::string& entry) {
        const engine::Operation* op = engine::TypeOf<game::RadialMenu>().FindOperation(entry);
        ASSERT_NE(op, nullptr) << entry;
        op->Call(*Get<game::RadialMenu>("Wheel"), {});
    }
    game::Trash* Item(const std::string& name) { return Get<game::Trash>(name); }
    int Collected() { return Get<game::TrashTaskHandler>("Tasks")->doneCount; }
    // Counts the sounds still alive, not those ever started: a child already marked for
    // destruction is left out, so a test has to ask soon after the press.
    int PickupSounds() {
        int n = 0;
        for (auto& c : Obj("SoundManager")->ChildObjects())
            if (c->Name() == "Pickup" && !c->IsDestroyPending()) ++n;
        return n;
    }
};

// The pair holds the wheel entry and whether an item pressed with that tool is collected.
class TrashToolTest : public TrashTest, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(TrashToolTest, OnlyTheDustbinCollects) {
    auto [entry, collects] = GetParam();
    Choose(entry);
    LookAndPress("Can");

    EXPECT_EQ(Item("Can")->isPicked, collects);
    EXPECT_EQ(Collected(), collects ? 1 : 0);
    EXPECT_EQ(PickupSounds(), collects ? 1 : 0);
    EXPECT_FALSE(Active("HandBtn")) << "the hand button is withdrawn either way";
    EXPECT_EQ(Listeners("HandBtn"), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, TrashToolTest,
                         ::testing::Values(std::pair{"SimpleHand", false}, std::pair{"Broom", false},
                                           std::pair{"Sponge", false}, std::pair{"WaterBucket", false},
                                           std::pair{"Dustbin", true}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST_F(TrashTest, ACollectedItemShrinksWhileItFliesToWhereTheDustbinWas) {
    Choose("Dustbin");
    LookAt("Can");
    // Read between the look and the tap, which is why LookAndPress is not used: the bin hangs
    // under the eye, so its world position depends on the player's pose at the press.
    const glm::vec3 bin = Obj("Bin")->GetTransform().Position();
    Tap("HandBtn");
    ASSERT_TRUE(Item("Can")->isPicked);
    Obj("Player")->GetTransform().SetPosition({-10, 0, 0});  // the end point was fixed at the press

    engine::Transform& t = Obj("Can")->GetTransform();
    // The item is sampled after 0.15, 0.35 and 0.55 s of stepping: half shrunk, then at scale zero
    // but short of the bin, then at the bin. The flight therefore outlasts the 0.3 s shrink.
    Step(0.15);
    EXPECT_GT(t.LocalScale().x, 0.0f);
    EXPECT_LT(t.LocalScale().x, 1.0f);
    Step(0.2);
    EXPECT_EQ(t.LocalScale(), glm::vec3(0.0f)) << "shrunk after 0.3 s";
    EXPECT_GT(glm::distance(t.Position(), bin), 1e-3f) << "still flying";
    Step(0.2);
    EXPECT_LT(glm::distance(t.Position(), bin), 1e-4f);
}

TEST_F(TrashTest, PressingAgainAfterLookingAwayCountsNothingMore) {
    Choose("Dustbin");
    LookAndPress("Can");
    Step(0.05);
    LookAt(Around(180));
    EXPECT_FALSE(Active("HandBtn"));
    // The helper asserts that the button is offered again, so a picked item can still be pressed;
    // it is the press that must add neither a count nor a sound.
    LookAndPress("Can");
    EXPECT_EQ(Collected(), 1);
    EXPECT_EQ(PickupSounds(), 1);
}

TEST_F(TrashTest, TheLastItemOfTheLastTaskShowsTheWayBackWhileItIsStillFlying) {
    Choose("Dustbin");
    LookAndPress("Can");
    // Nothing is stepped after this press, so the checks below see the state set by the pickup
    // itself, not by the end of the flight.
    LookAndPress("Bottle");
    EXPECT_EQ(Get<engine::Text>("ObjectiveText")->text, "Go Back to your car.");
    EXPECT_TRUE(Active("ObjectivePanel"));
    EXPECT_TRUE(Active("CarEnter"));
    EXPECT_TRUE(Get<game::TaskSystemHandler>("Tasks")->areAllTasksDone);
    EXPECT_GT(Obj("Bottle")->GetTransform().LocalScale().x, 0.0f) << "the shrink has not run yet";
}

TEST_F(TrashTest, WithoutALiveTaskSystemTheItemStaysForLater) {
    Choose("Dustbin");
    Obj("Tasks")->SetActive(false);  // empties TaskSystemHandler::Instance
    LookAndPress("Can");
    EXPECT_FALSE(Item("Can")->isPicked);
    EXPECT_EQ(PickupSounds(), 0);
    EXPECT_TRUE(log->ContainsPart("Trash 'Can': no task system to count it yet; not collected"));
    EXPECT_EQ(Obj("Can")->GetTransform().LocalScale(), glm::vec3(1.0f));
}

}  // namespace
