/*
 * Runs a carried object through picking, dropping and placing, and checks scene state right after
 * a press and again once the timed move has ended. A press changes the hand, buttons and layers at
 * once, while showing the spot, counting the object and freeing the hand after placing wait for
 * the end of the move. Step(0.6) is long enough to pass that end. Later cases remove a player
 * anchor or the pickable handler from the scene JSON before loading, and expect a refusal with a
 * log line instead of a half-done pick or place. The last case checks the layer helper on its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "engine/world/Collider.h"
#include "engine/world/Rigidbody.h"
#include "game/LayerUtility.h"
#include "game/PickableTaskHandler.h"
#include "game/PlayerController.h"
#include "game/SimpleObjectDroper.h"
#include "game/SimpleObjectPicker.h"
#include "game/TaskSystemHandler.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using game::PlayerController;
using gametest::Around;
using gametest::Json;

class MisplacedObjectTest : public gametest::GameFixture {
protected:
    // Tests that need a changed scene edit the JSON themselves and call Load, because these edits
    // must be in place before the components are created from it.
    void LoadCarry() { Load(gametest::CarryScene()); }
    game::SimpleObjectPicker* Lamp() { return Get<game::SimpleObjectPicker>("Lamp"); }
    // Reads the handler's own counter, so a test can tell a finished placing from a mere press:
    // the press sets isPlaced, but this number rises only when the move ends.
    int Placed() { return Get<game::PickableTaskHandler>("Tasks")->doneCount; }
    bool ColliderOn(const std::string& name) { return Get<engine::Collider>(name)->IsEnabled(); }
};

// Looks and taps by hand instead of calling Pick, because Pick also lets the move run out and the
// state between the press and the end of the move would be missed.
TEST_F(MisplacedObjectTest, PickingTakesTheObjectIntoTheHandAndShowsItsSpotWhenTheMoveEnds) {
    LoadCarry();
    LookAt("Lamp");
    Tap("HandBtn");
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), Lamp());
    EXPECT_EQ(Obj("Lamp")->GetTransform().Parent(), &Obj("Hand")->GetTransform());
    EXPECT_EQ(Obj("Lamp")->Layer(), 31);
    // The child must change layer with its parent, so the whole object is treated alike while it
    // is held.
    EXPECT_EQ(Obj("LampPart")->Layer(), 31);
    EXPECT_FALSE(ColliderOn("Lamp"));
    EXPECT_TRUE(Get<engine::Rigidbody>("Lamp")->isKinematic);
    EXPECT_TRUE(Active("DropBtn"));
    // The spot stays hidden while the object is still travelling to the hand; it is the end of the
    // move that shows it.
    EXPECT_FALSE(Active("LampSpot"));
    Step(0.6);
    EXPECT_TRUE(Active("LampSpot"));
    glm::vec3 lamp = Obj("Lamp")->GetTransform().Position();
    EXPECT_LT(glm::distance(lamp, Obj("Hand")->GetTransform().Position()), 1e-3f);
    // Both vectors have length one, so their dot product is the cosine of the angle between them.
    // A value above 0.999 means the lamp's forward axis points at the eye to within about 2.6
    // degrees.
    glm::vec3 toEye = glm::normalize(Obj("Eye")->GetTransform().Position() - lamp);
    EXPECT_GT(glm::dot(Obj("Lamp")->GetTransform().Forward(), toEye), 0.999f);
}

// The second pick has to be refused before it touches anything: the clock keeps its missing
// parent, its layer and its collider, and its spot is not shown.
TEST_F(MisplacedObjectTest, PickingWhileAnotherObjectIsHeldDoesNothing) {
    LoadCarry();
    Pick("Lamp");
    Pick("Clock");
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), Lamp());
    EXPECT_EQ(Obj("Clock")->GetTransform().Parent(), nullptr);
    EXPECT_EQ(Obj("Clock")->Layer(), 0);
    EXPECT_TRUE(ColliderOn("Clock"));
    EXPECT_FALSE(Active("ClockSpot"));
}

struct DropHeight {
    const char* what;
    float handY;     // the hand anchor's height below or above the eye
    float expected;  // world height right after the drop
};

class DropHeightTest : public MisplacedObjectTest, public ::testing::WithParamInterface<DropHeight> {};

TEST_P(DropHeightTest, AnObjectIsNeverLetGoBelowItsStartingHeight) {
    Json scene = gametest::CarryScene();
    // Only the hand's height varies between the cases; x and z stay fixed, so the checks below can
    // demand that the drop leaves them alone.
    gametest::Node(scene, "Hand")["position"] = Json::array({0.3f, GetParam().handY, 0.8f});
    Load(scene);
    Pick("Lamp");
    // Read before the tap, since the drop may raise the object and x and z are compared with where
    // it was held.
    glm::vec3 held = Obj("Lamp")->GetTransform().Position();
    Tap("DropBtn");
    glm::vec3 dropped = Obj("Lamp")->GetTransform().Position();
    EXPECT_NEAR(dropped.y, GetParam().expected, 1e-3f);
    EXPECT_NEAR(dropped.x, held.x, 1e-3f);
    EXPECT_NEAR(dropped.z, held.z, 1e-3f);
    EXPECT_EQ(Obj("Lamp")->GetTransform().Parent(), nullptr);
    EXPECT_EQ(Obj("Lamp")->Layer(), 0);
    EXPECT_EQ(Obj("LampPart")->Layer(), 0);
    EXPECT_TRUE(ColliderOn("Lamp"));
    EXPECT_FALSE(Get<engine::Rigidbody>("Lamp")->isKinematic);
    EXPECT_FALSE(Active("LampSpot"));
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), nullptr);
}

// The eye is at 1.6, which is also the lamp's starting height. A hand 1.2 below it holds the lamp
// at 0.4, so the drop lifts it to 1.6. A hand 0.5 above it holds the lamp at 2.1, which is already
// higher than the start, so the height is kept.
INSTANTIATE_TEST_SUITE_P(Hands, DropHeightTest,
                         ::testing::Values(DropHeight{"BelowTheStart", -1.2f, 1.6f},
                                           DropHeight{"AboveTheStart", 0.5f, 2.1f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MisplacedObjectTest, ADroppedObjectFallsUnderPhysicsFromItsStartingHeight) {
    Json scene = gametest::CarryScene();
    // Gravity has to be on for this case, because the fall after the drop is what shows that the
    // body is no longer kinematic.
    gametest::ComponentOf(gametest::Node(scene, "Lamp"), "Rigidbody")["useGravity"] = true;
    // A shelf under the lamp holds it at its starting height until it is taken.
    scene["objects"].push_back({{"name", "Shelf"},
                                {"position", Json::array({0, 1.2, 2})},
                                {"components", Json::array({{{"type", "BoxCollider"}, {"size", Json::array({1, 0.4, 1})}}})}});
    Load(scene);
    // The shelf is centred at 1.2 and is 0.4 high, so its top is at 1.4. Half a second of physics
    // shows that the lamp rests on it at 1.6; if it had already sunk, the heights after the drop
    // would prove nothing.
    Step(0.5);
    ASSERT_NEAR(Obj("Lamp")->GetTransform().Position().y, 1.6f, 0.02f);
    Pick("Lamp");
    Tap("DropBtn");
    EXPECT_NEAR(Obj("Lamp")->GetTransform().Position().y, 1.6f, 0.02f);
    // Half a second of free fall under normal gravity covers about 1.2, which takes the lamp from
    // 1.6 to roughly 0.4. Ending below 0.6 also means that it fell clear of the shelf.
    Step(0.5);
    EXPECT_LT(Obj("Lamp")->GetTransform().Position().y, 0.6f);
}

TEST_F(MisplacedObjectTest, ADropDuringThePickMoveLetsTheMoveFinishAndTheSpotShow) {
    LoadCarry();
    LookAt("Lamp");
    Tap("HandBtn");
    // Taken before the drop, as this is the point the running move is still expected to reach
    // after the lamp has left the hand.
    glm::vec3 anchor = Obj("Hand")->GetTransform().Position();
    Tap("DropBtn");
    // The drop empties the hand at once but does not cancel the move, so the move's end still
    // shows the spot even though nothing is held any more.
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), nullptr);
    EXPECT_FALSE(Active("LampSpot"));
    Step(0.6);
    EXPECT_TRUE(Active("LampSpot"));
    EXPECT_LT(glm::distance(Obj("Lamp")->GetTransform().Position(), anchor), 1e-3f);
}

TEST_F(MisplacedObjectTest, LookingAwayDuringThePlacingMoveStillCountsTheSpot) {
    LoadCarry();
    Pick("Lamp");
    LookAt("LampSpot");
    Tap("PlaceBtn");
    // The press itself marks the lamp as placed, changes its layer and hides both buttons. The
    // count and the release of the hand come later.
    EXPECT_TRUE(Lamp()->isPlaced);
    EXPECT_EQ(Obj("Lamp")->Layer(), 2);
    EXPECT_FALSE(Active("PlaceBtn"));
    EXPECT_FALSE(Active("DropBtn"));
    // Turning away changes what the player looks at while the move is under way. The count must
    // still go to the spot that was pressed, not to whatever is in view when the move ends.
    LookAt(Around(200));
    EXPECT_EQ(Placed(), 0);
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), Lamp());  // held until the move ends
    Step(0.6);
    EXPECT_EQ(Placed(), 1);
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), nullptr);
    EXPECT_FALSE(Active("LampSpotMarker"));
    EXPECT_FALSE(ColliderOn("LampSpot"));
    // The spot object stays on because it is now the lamp's parent; just its marker and collider
    // are switched off.
    EXPECT_TRUE(Active("LampSpot"));
    EXPECT_EQ(Obj("Lamp")->GetTransform().Parent(), &Obj("LampSpot")->GetTransform());
    EXPECT_LT(glm::distance(Obj("Lamp")->GetTransform().Position(), Around(90)), 1e-3f);
    EXPECT_FALSE(ColliderOn("Lamp"));
    EXPECT_TRUE(Get<engine::Rigidbody>("Lamp")->isKinematic);
    EXPECT_EQ(Get<engine::Text>("RowCount1")->text, "1/2");  // after the bodies row
}

TEST_F(MisplacedObjectTest, ASecondPlacePressDuringTheMoveCountsOnceForTheNewSpot) {
    LoadCarry();
    // The second spot is switched on by hand so that the player can look at it while the lamp is
    // moving to the first one.
    Obj("LampSpot2")->SetActive(true);
    Pick("Lamp");
    LookAt("LampSpot");
    Tap("PlaceBtn");
    LookAt("LampSpot2");
    ASSERT_TRUE(Active("PlaceBtn"));
    Tap("PlaceBtn");
    // Long enough for the moves of both presses to end, so a second count from the first press
    // would show up here.
    Step(1.0);
    EXPECT_EQ(Placed(), 1);
    // The handler logs this line when its completion check runs, so finding it once means that the
    // check ran once for the two presses.
    EXPECT_EQ(log->Count("simpleObjectsPicker Count = 2"), 1);
    EXPECT_FALSE(Active("LampSpot2Marker"));
    EXPECT_FALSE(ColliderOn("LampSpot2"));
    // The first spot lost the lamp to the second one, so it keeps its marker and collider and
    // remains open.
    EXPECT_TRUE(Active("LampSpotMarker"));
    EXPECT_TRUE(ColliderOn("LampSpot"));
    EXPECT_EQ(Obj("Lamp")->GetTransform().Parent(), &Obj("LampSpot2")->GetTransform());
    EXPECT_LT(glm::distance(Obj("Lamp")->GetTransform().Position(), Around(135)), 1e-3f);
}

TEST_F(MisplacedObjectTest, PlacingTheLastObjectShowsTheObjectiveWhenTheMoveEnds) {
    Json scene = gametest::StandardScene();
    // The lamp is the one task object in this level, and the empty lists count as complete, so
    // this single count finishes everything.
    gametest::AddMisplaced(scene, "Lamp", "lamp", Around(0), "LampSpot", Around(90));
    Load(scene);
    Pick("Lamp");
    LookAt("LampSpot");
    Tap("PlaceBtn");
    // The two steps bracket the end of the move: at 0.4 s it is still running and nothing is
    // announced, at 0.6 s it is over.
    Step(0.4);
    EXPECT_FALSE(Active("ObjectivePanel"));
    EXPECT_FALSE(Active("CarEnter"));
    Step(0.2);
    EXPECT_TRUE(Active("ObjectivePanel"));
    EXPECT_EQ(Get<engine::Text>("ObjectiveText")->text, "Go Back to your car.");
    EXPECT_TRUE(Active("CarEnter"));
}

TEST_F(MisplacedObjectTest, APlacedObjectTakesItsSpotsWorldRotation) {
    Json scene = gametest::CarryScene();
    gametest::Node(scene, "LampSpot")["rotation"] = Json::array({0, 70, 15});
    Load(scene);
    const glm::quat spot = Obj("LampSpot")->GetTransform().Rotation();
    Pick("Lamp");
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared, where 1 means equal. Below 0.99 the two differ by more than about 16 degrees,
    // which ensures that the later match comes from the placing and was not there before it.
    ASSERT_LT(std::abs(glm::dot(Obj("Lamp")->GetTransform().Rotation(), spot)), 0.99f) << "it faced the eye in hand";
    LookAt("LampSpot");
    Tap("PlaceBtn");
    // The rotation is taken over in full at the press and is not blended in during the move; the
    // check after the step shows that the move leaves it alone.
    EXPECT_NEAR(std::abs(glm::dot(Obj("Lamp")->GetTransform().Rotation(), spot)), 1.0f, 1e-5f) << "at the press";
    Step(0.6);
    EXPECT_NEAR(std::abs(glm::dot(Obj("Lamp")->GetTransform().Rotation(), spot)), 1.0f, 1e-5f) << "after the move";
}

// Without the player's anchor for it, neither an object nor a body is taken, and the log says
// which one and why.
struct AnchorCase {
    const char* thing;
    const char* anchor;  // the PlayerController field the scene leaves out
    const char* line;
};
class MissingAnchorTest : public MisplacedObjectTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(MissingAnchorTest, PickingWithoutTheAnchorIsRefusedAndSaysWhy) {
    const AnchorCase& c = GetParam();
    Json scene = gametest::CarryScene();
    // Removing the key leaves the reference unset when the scene loads, just as if it had never
    // been assigned.
    gametest::ComponentOf(gametest::Node(scene, "Systems"), "PlayerController").erase(c.anchor);
    Load(scene);
    LookAt(c.thing);
    // The hand button is still offered; the refusal comes at the press.
    ASSERT_TRUE(Active("HandBtn"));
    Tap("HandBtn");
    // Waits as long as a normal pick would take, so that a move started in spite of the refusal
    // would be noticed.
    Step(0.6);
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), nullptr);
    EXPECT_EQ(PlayerController::CurrentDeadBody(), nullptr);
    EXPECT_EQ(Obj(c.thing)->GetTransform().Parent(), nullptr);
    EXPECT_EQ(Obj(c.thing)->Layer(), 0);
    EXPECT_TRUE(ColliderOn(c.thing));
    EXPECT_FALSE(Active("DropBtn"));
    EXPECT_FALSE(Active("Zone1Marker")) << "no body is carried, so no zone is offered";
    EXPECT_TRUE(log->ContainsPart(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Things, MissingAnchorTest,
    ::testing::Values(AnchorCase{"Lamp", "pickupObject", "SimpleObjectPicker 'Lamp': the player has no hand anchor"},
                      AnchorCase{"Body", "deadbodyPickupObject", "DeadBody 'Body': the player has no body anchor"}),
    [](const auto& info) { return std::string(info.param.thing); });

// A scene whose task system lacks the pickable reference can never count an object: the press
// is refused with the reason, and a spot reached some other way counts nothing and finishes nothing.
TEST_F(MisplacedObjectTest, WithoutThePickableHandlerNothingIsPlacedOrCountedAndTheLevelGoesOn) {
    Json scene = gametest::StandardScene();
    gametest::AddMisplaced(scene, "Lamp", "lamp", Around(0), "LampSpot", Around(90));
    gametest::ComponentOf(gametest::Node(scene, "Tasks"), "TaskSystemHandler").erase("pickableTaskHandler");
    Load(scene);
    Pick("Lamp");
    LookAt("LampSpot");
    ASSERT_TRUE(Active("PlaceBtn"));
    // The press is refused before anything changes, so the lamp is not marked as placed and stays
    // in the hand with its drop button.
    Tap("PlaceBtn");
    Step(0.6);
    EXPECT_TRUE(log->ContainsPart(
        "SimpleObjectPicker 'Lamp': the task system 'Tasks' has no pickableTaskHandler to count it; not placed"));
    EXPECT_FALSE(Lamp()->isPlaced);
    EXPECT_EQ(PlayerController::CurrentObjectPicker(), Lamp());
    EXPECT_TRUE(Active("DropBtn"));

    // Calls the spot directly, past the check that stopped the press, to reach the spot's own
    // guard for the missing handler.
    Get<game::SimpleObjectDroper>("LampSpot")->Placed();
    EXPECT_TRUE(log->ContainsPart("SimpleObjectDroper 'LampSpot': the task system 'Tasks' has no pickableTaskHandler"));
    EXPECT_FALSE(Active("CarEnter"));
    EXPECT_FALSE(Get<game::TaskSystemHandler>("Tasks")->areAllTasksDone);
}

TEST_F(MisplacedObjectTest, SetLayerRecursiveReachesEveryDescendantAndIgnoresNull) {
    // A is inactive and A2x lies three levels below Root, so the walk must neither skip
    // switched-off branches nor stop at direct children. Other is a second root and must stay on
    // layer 0.
    LoadSceneText(R"({"objects":[{"name":"Root","children":[
        {"name":"A","active":false,"children":[{"name":"A1"},{"name":"A2","children":[{"name":"A2x"}]}]},
        {"name":"B"}]}, {"name":"Other"}]})");
    game::LayerUtility::SetLayerRecursive(nullptr, 31);
    game::LayerUtility::SetLayerRecursive(Obj("Root"), 31);
    for (const char* name : {"Root", "A", "A1", "A2", "A2x", "B"}) EXPECT_EQ(Obj(name)->Layer(), 31) << name;
    EXPECT_EQ(Obj("Other")->Layer(), 0);
}

}  // namespace
