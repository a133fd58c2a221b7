/*
 * Tests how a body is picked up, carried, dropped and placed in a zone, by pressing the HUD's
 * buttons and calling the pick and zone methods directly. A test builds bodies and zones with the
 * two makers, which also enter them in the task's and the player's lists, and runs a frame before
 * the first pick. The bodies share one carrying slot, read through
 * PlayerController::CurrentDeadBody(), so another body can be taken once that slot is free again.
 * Picking and placing start timed moves, and the checks are placed just before and just after the
 * ends of these.
 */
#include <gtest/gtest.h>

#include "engine/world/BoxCollider.h"
#include "engine/world/Rigidbody.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "tests/game/cleaning/CleaningFixture.h"

using namespace game;

namespace {

class DeadBodyTest : public cleaningtest::CleaningFixture {
protected:
    void SetUp() override {
        hud = MakeHud();
        tasks = MakeTasks();
        player = MakePlayer();
    }

    // The body starts tilted, so a test can tell that a pick really turned it. It joins the end of
    // the task's list, which lets a test take the newest one out again with pop_back.
    DeadBody* MakeBody(const std::string& name, glm::vec3 at) {
        auto* o = engine::GameObject::Create(name);
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetEulerAngles({0, 40, 10});
        o->AddComponent<engine::BoxCollider>();
        o->AddComponent<engine::Rigidbody>()->isKinematic = true;  // lying still until dropped
        auto* body = o->AddComponent<DeadBody>();
        body->myType = PickupObjectType::deadBody;
        body->pickedObject = engine::GameObject::Create("Unpacked", &o->GetTransform());
        body->packedObject = engine::GameObject::Create("Packed", &o->GetTransform());
        tasks.deadbody->deadBodies.push_back(body);
        return body;
    }
    // The quarter turn about y makes the zone's rotation differ from a new body's, so the check
    // after placing proves that the body took it over. The marker starts hidden, so a test sees
    // when a pick shows it.
    DeadBodyDrop* MakeZone(const std::string& name, glm::vec3 at, PickupObjectType type) {
        auto* o = engine::GameObject::Create(name);
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetEulerAngles({0, 90, 0});
        o->AddComponent<engine::BoxCollider>()->isTrigger = true;
        auto* zone = o->AddComponent<DeadBodyDrop>();
        zone->myType = type;
        zone->myObject = engine::GameObject::Create("Marker", &o->GetTransform());
        zone->myObject->SetActive(false);
        player.controller->deadBodyFinals.push_back(zone);
        return zone;
    }
    // Both helpers dereference the component they look up, so they fit objects from MakeBody,
    // which have a collider and a rigidbody; a zone has no rigidbody.
    static bool ColliderOn(engine::Component& c) { return c.GetGameObject().GetComponent<engine::Collider>()->IsEnabled(); }
    static bool Kinematic(engine::Component& c) { return c.GetGameObject().GetComponent<engine::Rigidbody>()->isKinematic; }

    Hud hud;
    Tasks tasks;
    Player player;
};

TEST_F(DeadBodyTest, ACarriedBodyLinesUpWithItsAnchorOnTheHeldLayer) {
    DeadBody* body = MakeBody("Body", {2, 0.5f, 4});
    MakeBody("Other", {3, 0.5f, 4});
    DeadBodyDrop* zone = MakeZone("Zone", {0, 0, 8}, PickupObjectType::deadBody);
    Frames(1);
    EXPECT_TRUE(body->pickedObject->ActiveSelf());
    EXPECT_FALSE(body->packedObject->ActiveSelf());

    body->PickMe();
    EXPECT_EQ(PlayerController::CurrentDeadBody(), body);
    EXPECT_EQ(body->GetTransform().Parent(), player.bodyAnchor);
    EXPECT_FALSE(ColliderOn(*body));
    EXPECT_TRUE(Kinematic(*body));
    EXPECT_EQ(body->GetGameObject().Layer(), 31);
    EXPECT_EQ(body->pickedObject->Layer(), 31);
    EXPECT_TRUE(zone->myObject->ActiveSelf()) << "taking a body shows the unplaced zones";
    EXPECT_TRUE(hud.drop->GetGameObject().ActiveSelf());
    EXPECT_EQ(body->currentState, DeadBody::BodyState::None) << "carrying leaves the state alone";

    // The turn ends before the shift: the angles must be zero after 0.3 s, while the position is
    // checked after 0.55 s in all.
    Step(0.3);
    glm::vec3 e = body->GetTransform().LocalEulerAngles();
    // The wrap maps an angle just short of a full turn to a small negative one: 359.995 becomes
    // 539.995, then 179.995, then -0.005, which passes as near 0.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fmod(e[i] + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-2f);
    Step(0.25);
    EXPECT_LT(glm::distance(body->GetTransform().Position(), player.bodyAnchor->Position()), 1e-4f);
}

TEST_F(DeadBodyTest, ASecondBodyCannotBeTakenWhileOneIsCarried) {
    DeadBody* first = MakeBody("First", {2, 0.5f, 4});
    DeadBody* second = MakeBody("Second", {-2, 0.5f, 4});
    Frames(1);
    first->PickMe();
    second->PickMe();
    EXPECT_EQ(PlayerController::CurrentDeadBody(), first);
    EXPECT_EQ(second->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(ColliderOn(*second));
    EXPECT_EQ(second->GetGameObject().Layer(), 0);
}

// startY is the height the body is created at, heldY that of the anchor at the drop. expectedY is
// the larger of the two: a body held at 0.2 after a start at 1 is raised to 1, one held at 3 stays
// at 3.
struct DropCase {
    float startY, heldY, expectedY;
};
class DeadBodyDropTest : public DeadBodyTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DeadBodyDropTest, ALetGoBodyIsNeverBelowItsStartHeight) {
    const DropCase c = GetParam();
    DeadBody* body = MakeBody("Body", {2, c.startY, 4});
    Frames(1);
    body->PickMe();
    // The pick move has to be over before the anchor is shifted, so that the body rides along with
    // it to the held height.
    Step(0.6);
    player.bodyAnchor->SetPosition({1, c.heldY, 1});
    Frames(1);
    glm::vec3 held = body->GetTransform().Position();
    hud.drop->onClick.Invoke();

    glm::vec3 p = body->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.y, c.expectedY);
    EXPECT_FLOAT_EQ(p.x, held.x);
    EXPECT_FLOAT_EQ(p.z, held.z);
    EXPECT_EQ(body->GetTransform().Parent(), nullptr) << "back under its parent from the start";
    EXPECT_EQ(PlayerController::CurrentDeadBody(), nullptr);
    EXPECT_TRUE(ColliderOn(*body));
    EXPECT_FALSE(Kinematic(*body));
    EXPECT_EQ(body->GetGameObject().Layer(), 0);
    Step(0.5);
    EXPECT_LT(body->GetTransform().Position().y, c.expectedY) << "then it falls";
}

INSTANTIATE_TEST_SUITE_P(Heights, DeadBodyDropTest,
                         ::testing::Values(DropCase{1.0f, 0.2f, 1.0f}, DropCase{1.0f, 3.0f, 3.0f}));

// Separates what the click does at once from what waits for the move. Count, objective text,
// flags, parent, rotation and layer change within the click; the packed look and the freeing of
// the carrying slot come half a second later.
TEST_F(DeadBodyTest, PlacingTheLastBodyCountsAtOnceAndPacksItHalfASecondLater) {
    DeadBody* body = MakeBody("Body", {2, 0.5f, 4});
    DeadBody* spare = MakeBody("Spare", {-2, 0.5f, 4});
    tasks.deadbody->deadBodies.pop_back();  // the spare is not part of the task
    DeadBodyDrop* zone = MakeZone("Zone", {0, 0, 8}, PickupObjectType::deadBody);
    Frames(1);
    body->PickMe();
    Step(0.6);
    zone->InstantInteract();
    ASSERT_TRUE(hud.place->GetGameObject().ActiveSelf());
    hud.place->onClick.Invoke();

    EXPECT_TRUE(log->Contains("Is it here?"));
    EXPECT_EQ(tasks.deadbody->doneCount, 1);
    EXPECT_EQ(hud.objectiveText->text, "Go Back to your car.");
    EXPECT_TRUE(body->isPlaced);
    EXPECT_TRUE(zone->isPlaced);
    EXPECT_FALSE(zone->myObject->ActiveSelf());
    EXPECT_EQ(PlayerController::CurrentBodyDroper(), nullptr);
    EXPECT_FALSE(hud.place->GetGameObject().ActiveSelf());
    EXPECT_EQ(body->GetTransform().Parent(), &zone->GetTransform());
    // The body's rotation times the inverse of the zone's is the identity when the two agree, so
    // its Euler angles, in radians, have a length near 0. The position is checked after the move
    // instead.
    EXPECT_LT(glm::length(glm::eulerAngles(body->GetTransform().Rotation() * glm::inverse(zone->GetTransform().Rotation()))),
              1e-3f);
    EXPECT_EQ(body->GetGameObject().Layer(), 2);
    EXPECT_TRUE(body->pickedObject->ActiveSelf()) << "still unpacked during the move";

    // This is half way through the move; the 0.3 s further down bring the total to 0.55 s, just
    // past its end.
    Step(0.25);
    spare->PickMe();
    EXPECT_EQ(PlayerController::CurrentDeadBody(), body) << "the slot is held until the move ends";

    Step(0.3);
    EXPECT_EQ(body->currentState, DeadBody::BodyState::Packed);
    EXPECT_TRUE(body->packedObject->ActiveSelf());
    EXPECT_FALSE(body->pickedObject->ActiveSelf());
    EXPECT_EQ(PlayerController::CurrentDeadBody(), nullptr);
    EXPECT_LT(glm::distance(body->GetTransform().Position(), zone->GetTransform().Position()), 1e-4f);
    EXPECT_FALSE(ColliderOn(*body));
    EXPECT_TRUE(Kinematic(*body));
}

TEST_F(DeadBodyTest, AZoneOfAnotherTypeNeverOffersThePlaceButton) {
    DeadBody* body = MakeBody("Body", {2, 0.5f, 4});
    DeadBodyDrop* sofaZone = MakeZone("SofaZone", {0, 0, 8}, PickupObjectType::sofa);
    Frames(1);
    body->PickMe();
    sofaZone->InstantInteract();
    EXPECT_FALSE(hud.place->GetGameObject().ActiveSelf());
    // The hidden button alone would not be enough: a listener left on it could place the body once
    // another zone shows the button.
    EXPECT_EQ(hud.place->onClick.ListenerCount(), 0);
    sofaZone->InstantNonInteract();
    EXPECT_EQ(PlayerController::CurrentBodyDroper(), nullptr);
}

TEST_F(DeadBodyTest, DroppingABodySwitchesOffEveryZoneMarkerPlacedOrNot) {
    DeadBody* first = MakeBody("First", {2, 0.5f, 4});
    DeadBody* second = MakeBody("Second", {-2, 0.5f, 4});
    DeadBodyDrop* a = MakeZone("A", {0, 0, 8}, PickupObjectType::deadBody);
    DeadBodyDrop* b = MakeZone("B", {4, 0, 8}, PickupObjectType::deadBody);
    Frames(1);
    first->PickMe();
    a->InstantInteract();
    hud.place->onClick.Invoke();
    // Waits out the place move, since the slot stays taken until then and the second pick would be
    // refused.
    Step(0.6);
    a->myObject->SetActive(true);  // a placed zone's marker shown by some other means

    second->PickMe();
    EXPECT_TRUE(b->myObject->ActiveSelf());
    hud.drop->onClick.Invoke();
    EXPECT_FALSE(a->myObject->ActiveSelf());
    EXPECT_FALSE(b->myObject->ActiveSelf());
}

TEST_F(DeadBodyTest, ABodyLetGoDuringItsPickMoveKeepsTurningAndMovingUntilTheMovesEnd) {
    DeadBody* body = MakeBody("Body", {2, 0.5f, 4});
    body->GetGameObject().GetComponent<engine::Rigidbody>()->useGravity = false;  // only the moves act on it
    Frames(1);
    // Stored before the pick, because the move goes on towards this point even after the drop has
    // taken the body off the anchor.
    const glm::vec3 end = player.bodyAnchor->Position();
    body->PickMe();
    // 0.1 s is inside both moves, so the drop comes in the middle of them. The checks at 0.3 s and
    // 0.55 s of total time then see the end of the turn and of the shift.
    Step(0.1);
    hud.drop->onClick.Invoke();
    ASSERT_EQ(PlayerController::CurrentDeadBody(), nullptr);
    ASSERT_FALSE(Kinematic(*body));
    EXPECT_GT(glm::distance(body->GetTransform().Position(), end), 0.1f);
    Step(0.2);
    glm::vec3 e = body->GetTransform().EulerAngles();
    // Adding 540 gives the same wrap as adding 180, but keeps the sum from going negative for
    // angles down to -540: -270 becomes 270 and then 90.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fmod(e[i] + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-2f) << "turned";
    Step(0.25);
    EXPECT_LT(glm::distance(body->GetTransform().Position(), end), 1e-3f) << "moved to where the anchor was";
    EXPECT_EQ(body->GetTransform().Parent(), nullptr);
    EXPECT_EQ(body->GetGameObject().Layer(), 0);
}

TEST_F(DeadBodyTest, SetStateShowsTheLookOfTheState) {
    DeadBody* body = MakeBody("Body", {2, 0.5f, 4});
    Frames(1);
    struct Case {
        DeadBody::BodyState state;
        bool unpacked, packed;
    };
    // One body goes through the states in turn, so Picked has to undo what Packed showed. The cast
    // value 7 must hide both looks.
    for (Case c : {Case{DeadBody::BodyState::Packed, false, true}, Case{DeadBody::BodyState::Picked, true, false},
                   Case{DeadBody::BodyState::None, true, false}, Case{static_cast<DeadBody::BodyState>(7), false, false}}) {
        body->SetState(c.state);
        EXPECT_EQ(body->pickedObject->ActiveSelf(), c.unpacked) << static_cast<int>(c.state);
        EXPECT_EQ(body->packedObject->ActiveSelf(), c.packed) << static_cast<int>(c.state);
    }
}

}  // namespace
