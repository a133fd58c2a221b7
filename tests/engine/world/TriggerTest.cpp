/*
 * Slides a ball, a crate and a cart through a box-shaped trigger and checks which enter and exit
 * events are written down. SetUp builds the zone and a kinematic ball, MoveBallTo carries the ball
 * in small steps with a frame each, and recorders on both objects keep the events in order. The
 * tests compare those lists after plain passes, after one side is switched off or destroyed, and
 * with ignored layers, a missing body or a throwing handler. Events pile up during a test, so an
 * expected list covers everything since SetUp or the last clear.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace world_tests {
namespace {

class TriggerTest : public WorldFixture {
protected:
    // A trigger volume at z = 5 and a kinematic ball at z = 0, both recording.
    void SetUp() override {
        // The zone spans z 4 to 6, so a ball of radius 0.5 overlaps it from z = 3.5 to 6.5. The
        // zone has no Rigidbody; the ball's body is what makes the pair report.
        zone = Box("Zone", {0, 0, 5}, {2, 2, 2});
        zone->GetComponent<Collider>()->isTrigger = true;
        zoneLog = zone->AddComponent<TriggerRecorder>();
        ball = Object("Ball", {0, 0, 0});
        ball->AddComponent<SphereCollider>()->radius = 0.5f;
        Body(ball, 1, true);
        ballLog = ball->AddComponent<TriggerRecorder>();
    }
    // Moves the ball along z to `z` in steps of 0.1, a frame each.
    void MoveBallTo(float z) {
        float from = ball->GetTransform().Position().z;
        // From 0 to 5 this gives about 50 steps. If the ball is already at z, n is 0, so the loop
        // with its division is skipped and just the closing frame runs.
        int n = static_cast<int>(std::ceil(std::fabs(z - from) / 0.1f));
        for (int i = 1; i <= n; ++i) {
            ball->GetTransform().SetPosition({0, 0, from + (z - from) * static_cast<float>(i) / static_cast<float>(n)});
            Frames(1);
        }
        Frames(1);
    }
    GameObject* zone = nullptr;
    GameObject* ball = nullptr;
    TriggerRecorder* zoneLog = nullptr;
    TriggerRecorder* ballLog = nullptr;
};

TEST_F(TriggerTest, PassingThroughEntersAndExitsOnceOnBothSides) {
    MoveBallTo(5);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone"}));
    MoveBallTo(10);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
}

TEST_F(TriggerTest, ResolvingInsideSendsNothingMore) {
    MoveBallTo(5);
    Frames(30);
    EXPECT_EQ(zoneLog->Count("enter Ball"), 1);
    EXPECT_EQ(zoneLog->Count("exit Ball"), 0);
}

TEST_F(TriggerTest, LeavingTheWorldEndsTheContact) {
    struct Case {
        const char* how;
        bool ballHearsIt;
        void (*leave)(GameObject& ball);
    };
    // The destroy case has to stay last, because every round starts by using the ball again.
    const Case cases[] = {
        {"collider disabled", true, [](GameObject& b) { b.GetComponent<Collider>()->SetEnabled(false); }},
        {"object switched off", false, [](GameObject& b) { b.SetActive(false); }},
        {"object destroyed", false, [](GameObject& b) { Destroy(&b); }},
    };
    Ref<GameObject> ballRef(ball);
    Ref<TriggerRecorder> ballLogRef(ballLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Back outside and switched on, with two frames to settle before the logs are cleared, so
        // that nothing from the previous round is counted.
        ball->GetTransform().SetPosition({0, 0, 0});
        ball->SetActive(true);
        ball->GetComponent<Collider>()->SetEnabled(true);
        Frames(2);
        zoneLog->events.clear();
        ballLog->events.clear();
        MoveBallTo(5);
        ASSERT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball"}));
        std::vector<std::string> ballBefore = ballLog->events;
        c.leave(*ball);
        Frames(2);
        EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
        // Destroying the ball takes its recorder along, so ballLog may be read just while this Ref
        // still holds.
        if (ballLogRef) {
            std::vector<std::string> expected = ballBefore;
            if (c.ballHearsIt) expected.push_back("exit Zone");
            EXPECT_EQ(ballLog->events, expected);
        }
        zoneLog->events.clear();
        if (ballRef) {
            ball->SetActive(true);
            ball->GetComponent<Collider>()->SetEnabled(true);
            Frames(2);  // back inside: a fresh entry
            EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball"}));
            MoveBallTo(0);
        }
    }
    EXPECT_FALSE(ballRef);
}

TEST_F(TriggerTest, ATriggerSwitchedOffLetsTheBallKnow) {
    MoveBallTo(5);
    zone->SetActive(false);
    // No frame runs after SetActive, so the exit must arrive during that call. The zone, being the
    // one switched off, records no exit.
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball"}));
}

TEST_F(TriggerTest, NothingIsReportedWithoutABody) {
    Destroy(ball->GetComponent<Rigidbody>());
    Frames(1);
    MoveBallTo(5);
    EXPECT_TRUE(zoneLog->events.empty());
    EXPECT_TRUE(ballLog->events.empty());
}

TEST_F(TriggerTest, LayersThatIgnoreEachOtherDoNotTrigger) {
    ball->SetLayer(8);
    zone->SetLayer(9);
    Physics::IgnoreLayerCollision(8, 9);
    MoveBallTo(5);
    EXPECT_TRUE(zoneLog->events.empty());
    // The ball already rests inside, so lifting the rule must bring the entry without any
    // movement.
    Physics::IgnoreLayerCollision(8, 9, false);
    Frames(2);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball"}));
}

TEST_F(TriggerTest, AFallingBodyEntersAndLeaves) {
    GameObject* crate = Box("Crate", {0, 6, 5}, {0.5f, 0.5f, 0.5f});
    Body(crate);
    Step(2.0);
    EXPECT_EQ(zoneLog->Count("enter Crate"), 1);
    EXPECT_EQ(zoneLog->Count("exit Crate"), 1);
    // The crate overlaps the zone while its centre is between y = 1.25 and -1.25; below -3 it has
    // fallen right through.
    EXPECT_LT(crate->GetTransform().Position().y, -3);
}

TEST_F(TriggerTest, EachChildColliderOfABodyCountsAndTheBodysObjectHears) {
    GameObject* cart = Object("Cart", {0, 0, -3});
    Body(cart, 1, true);
    auto* cartLog = cart->AddComponent<TriggerRecorder>();
    for (auto [name, x] : {std::pair{"Left", -0.6f}, std::pair{"Right", 0.6f}}) {
        GameObject* bumper = GameObject::Create(name, &cart->GetTransform());
        // Each bumper covers 0.35 to 0.85 sideways, inside the zone's half width of 1, so both
        // pass through it.
        bumper->GetTransform().SetLocalPosition({x, 0, 0});
        bumper->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    Frames(1);
    EXPECT_EQ(cart->GetTransform().Find("Right")->GetGameObject().GetComponent<Collider>()->AttachedRigidbody(),
              cart->GetComponent<Rigidbody>());
    // 120 steps of 0.1 take the cart from z = -3 to 9, well past 6.25 where the bumpers leave the
    // zone.
    for (int i = 1; i <= 120; ++i) {
        cart->GetTransform().SetPosition({0, 0, -3 + 0.1f * static_cast<float>(i)});
        Frames(1);
    }
    EXPECT_EQ(zoneLog->Count("enter Left"), 1);
    EXPECT_EQ(zoneLog->Count("enter Right"), 1);
    EXPECT_EQ(zoneLog->Count("exit Left"), 1);
    EXPECT_EQ(zoneLog->Count("exit Right"), 1);
    EXPECT_EQ(cartLog->Count("enter Zone"), 2) << "once for each of its colliders";
    EXPECT_EQ(cartLog->Count("exit Zone"), 2);
}

TEST_F(TriggerTest, AnExceptionInAHandlerIsLoggedAndOthersStillHear) {
    struct Thrower : Component {
        void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    zone->AddComponent<Thrower>();
    // Added after the thrower, so its entry shows that a throw does not stop the handlers behind
    // it.
    auto* late = zone->AddComponent<TriggerRecorder>();
    MoveBallTo(5);
    EXPECT_TRUE(log->ContainsPart(".OnTriggerEnter on 'Zone': boom"));
    EXPECT_EQ(late->Count("enter Ball"), 1);
}

}  // namespace
}  // namespace world_tests
