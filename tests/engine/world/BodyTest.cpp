/*
 * Checks rigid bodies in a running world: falling and resting, layer filtering, scene settings,
 * hand-placed transforms, constraints, forces and compound colliders. Most tests build objects in
 * code, let simulated time pass with Step or Frames, and compare positions and speeds with values
 * worked out from the laws of motion. Changes to transforms and body fields are made between
 * steps, and the following steps must take them up. Tests that loop over cases destroy their
 * objects and run a frame before the next case.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace world_tests {
namespace {

class BodyTest : public WorldFixture {};

TEST_F(BodyTest, ABodyLetGoFallsOntoTheFloorAndRests) {
    struct Case {
        const char* floor;
        glm::vec3 crateSize;
    };
    // A box and a mesh floor must behave alike, and the crate of uneven size shows that the
    // resting height follows its own height.
    const Case cases[] = {{"box", {1, 1, 1}}, {"mesh", {1, 1, 1}}, {"box", {0.3f, 0.6f, 0.3f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        GameObject* floor;
        if (std::string(c.floor) == "box") {
            floor = Floor();
        } else {
            floor = Object("Floor", {0, 0, 0});
            auto quad = Quad();
            floor->GetTransform().SetLocalScale({40, 40, 40});
            floor->GetTransform().SetEulerAngles({90, 0, 0});  // the quad's -Z face turned up
            floor->AddComponent<MeshCollider>()->sharedMesh = quad;
        }
        GameObject* crate = Box("Crate", {0.3f, 3, -0.2f}, c.crateSize);
        // The crate starts kinematic, so gravity must leave it at 3 until the flag is cleared on
        // the live body.
        Rigidbody* rb = Body(crate, 5, true);
        Step(0.5);
        EXPECT_FLOAT_EQ(crate->GetTransform().Position().y, 3.0f) << "held while kinematic";
        rb->isKinematic = false;
        Step(0.3);
        // Free fall for 0.3 s covers about 0.5 * 9.81 * 0.09 = 0.44, which puts the crate near
        // 2.56 with a speed of about -2.9.
        EXPECT_LT(crate->GetTransform().Position().y, 2.8f) << "falls once let go";
        EXPECT_LT(rb->velocity.y, -1.0f);
        Step(3.0);
        glm::vec3 p = crate->GetTransform().Position();
        // The floor's surface is at 0, so the centre rests at half the crate's height: 0.5 for the
        // cubes and 0.3 for the crate 0.6 high.
        EXPECT_NEAR(p.y, c.crateSize.y * 0.5f, 0.03f);
        EXPECT_NEAR(p.x, 0.3f, 0.05f);
        EXPECT_NEAR(p.z, -0.2f, 0.05f);
        EXPECT_LT(glm::length(rb->velocity), 0.05f);
        Destroy(crate);
        Destroy(floor);
        Frames(1);
    }
}

TEST_F(BodyTest, TheCollisionMatrixLetsLayersPassThroughEachOther) {
    struct Case {
        int crateLayer, floorLayer;
        bool ignore;
        bool rests;
    };
    const Case cases[] = {{8, 9, true, false}, {8, 9, false, true}, {8, 8, true, false}, {0, 9, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.crateLayer) + "/" + std::to_string(c.floorLayer));
        // Both pairs are written in every pass, so a rule from the case before cannot leak in. For
        // 8/8 with ignore set, this line clears 8/9 and the next one sets 8/8.
        Physics::IgnoreLayerCollision(8, 9, c.ignore && c.crateLayer != c.floorLayer);
        Physics::IgnoreLayerCollision(8, 8, c.ignore && c.crateLayer == c.floorLayer);
        // The layers are asked in reverse order to show that the matrix is symmetric. A crate on
        // layer 0 is never ignored, even while 8/9 is.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.floorLayer, c.crateLayer), c.ignore && c.crateLayer == 8);
        GameObject* floor = Floor("Floor", c.floorLayer);
        GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1}, c.crateLayer);
        Body(crate);
        Step(2.0);
        float y = crate->GetTransform().Position().y;
        if (c.rests) {
            EXPECT_NEAR(y, 0.5f, 0.05f);
        } else {
            // Unhindered, two seconds of falling from 2 end near 2 - 0.5 * 9.81 * 4 = -17.6, far
            // below the limit.
            EXPECT_LT(y, -2.0f);
        }
        Destroy(crate);
        Destroy(floor);
        Frames(1);
    }
}

TEST_F(BodyTest, SceneSettingsSetTheMatrixAndGravity) {
    // The first ignore entry is valid, the second names layer 40, which is refused, and the third
    // is no pair. A bad entry must be logged with its index without losing the good one.
    LoadSceneText(R"({
      "settings": {"physics": {"gravity": [0, -2, 0], "ignoreLayerCollisions": [[8, 9], [3, 40], "x"]}},
      "objects": [
        {"name": "Floor", "layer": 9, "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Ghost", "layer": 8, "position": [-2, 2, 0],
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 2}]},
        {"name": "Crate", "position": [2, 2, 0],
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 2}]}
      ]})");
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 0));
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -2, 0));
    EXPECT_TRUE(log->ContainsPart("scene 'Test': settings.physics.ignoreLayerCollisions[1]: expected two layer numbers"));
    EXPECT_TRUE(log->ContainsPart("scene 'Test': settings.physics.ignoreLayerCollisions[2]"));
    Step(1.0);
    EXPECT_NEAR(runtime->Find("Crate")->GetTransform().Position().y, 1.0f, 0.02f);  // 2 - 0.5 * 2 * 1^2
    // At gravity 2 the crate needs about 1.2 s to fall the 1.5 to the floor, so after four seconds
    // in all it rests at 0.5. The ghost on layer 8 has passed through the floor on layer 9.
    Step(3.0);
    EXPECT_NEAR(runtime->Find("Crate")->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_LT(runtime->Find("Ghost")->GetTransform().Position().y, -2.0f);

    // This scene has no settings, so the matrix and gravity of the previous one must not survive
    // the load.
    LoadSceneText(R"({"objects": []})", "Plain");
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 8)) << "a new scene starts from the defaults";
    EXPECT_NEAR(Physics::Gravity().y, -9.81f, 1e-5f);
}

TEST_F(BodyTest, BadSettingsAreLoggedAndSkipped) {
    // Three kinds of mistake: a wrong type, a number below the range and an unknown key. Each is
    // reported under its own path, and gravity keeps its default.
    LoadSceneText(R"({"settings": {"physics": {"gravity": "down", "maxSubSteps": 0, "bounce": 1}}, "objects": []})");
    EXPECT_NEAR(Physics::Gravity().y, -9.81f, 1e-5f);
    EXPECT_TRUE(log->ContainsPart("settings.physics.gravity: expected three numbers"));
    EXPECT_TRUE(log->ContainsPart("settings.physics.maxSubSteps: expected a whole number in 1..64"));
    EXPECT_TRUE(log->ContainsPart("settings.physics.bounce: unknown setting"));
}

TEST_F(BodyTest, NoStepWhileTimeStandsStill) {
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    Body(crate);
    // Frames still run during this second, but no simulated time passes for the body.
    runtime->timeScale = 0;
    Step(1.0);
    EXPECT_FLOAT_EQ(crate->GetTransform().Position().y, 3.0f);
    runtime->timeScale = 1;
    Step(0.5);
    // Half a second of falling takes the crate from 3 to about 1.8, so the simulation has resumed.
    EXPECT_LT(crate->GetTransform().Position().y, 2.0f);
}

TEST_F(BodyTest, TransformAndBodyFollowEachOther) {
    Floor();
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate, 2);
    Step(0.5);
    // Placed by hand: the body continues from there.
    crate->GetTransform().SetPosition({5, 4, 0});
    // In 0.2 s the crate falls only about 0.2 from its new height of 4. A body still at its old
    // place would pull x back to 0.
    Step(0.2);
    glm::vec3 p = crate->GetTransform().Position();
    EXPECT_NEAR(p.x, 5, 0.01f);
    EXPECT_LT(p.y, 4);
    EXPECT_GT(p.y, 3);
    // A velocity written into the field is taken up.
    Step(2.0);
    // The crate is resting at 0.5 by now. Without gravity, a speed of 1 lifts it to 1.5 in one
    // second.
    rb->useGravity = false;
    rb->velocity = {0, 1, 0};
    Step(1.0);
    EXPECT_NEAR(crate->GetTransform().Position().y, 1.5f, 0.05f);
    EXPECT_NEAR(rb->velocity.y, 1.0f, 0.01f);
    // A kinematic body goes where its transform goes and pushes the dynamic one aside.
    GameObject* pusher = Box("Pusher", {2, 5, 0}, {1, 4, 4});
    Body(pusher, 1, true);
    rb->useGravity = true;
    // Gives the crate time to drop back to the floor while the pusher still waits at x = 2, clear
    // of it.
    Step(1.5);
    // The pusher moves 0.05 per frame and ends at 4.95, with its front face at 5.45. The crate
    // reaches 0.5 to each side of its centre, so it has to be pushed to about 5.95.
    for (int i = 0; i < 60; ++i) {
        pusher->GetTransform().SetPosition({2 + 0.05f * static_cast<float>(i), 2, 0});
        Frames(1);
    }
    EXPECT_GT(crate->GetTransform().Position().x, 5.6f);
}

TEST_F(BodyTest, ConstraintsFreezeAxes) {
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    // Gravity stays on, so an unchanged height proves the freeze, while the free x axis still
    // covers 1 in one second.
    rb->constraints = RigidbodyConstraints::FreezePositionY;
    rb->velocity = {1, 0, 0};
    Step(1.0);
    EXPECT_NEAR(crate->GetTransform().Position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(crate->GetTransform().Position().x, 1.0f, 0.02f);
}

TEST_F(BodyTest, ForcesAndImpulsesMoveTheBody) {
    struct Case {
        ForceMode mode;
        glm::vec3 amount;
        float expectedSpeed;  // after one step, mass 2
    };
    // An impulse is divided by the mass, 4 / 2 = 2, while a velocity change ignores it and gives
    // 3.
    const Case cases[] = {
        {ForceMode::Impulse, {4, 0, 0}, 2.0f},
        {ForceMode::VelocityChange, {3, 0, 0}, 3.0f},
        {ForceMode::Force, {120, 0, 0}, 1.0f},  // 120 N / 2 kg over 1/60 s
    };
    Physics::SetGravity({0, 0, 0});
    for (const Case& c : cases) {
        GameObject* puck = Object("Puck", {0, 0, 0});
        puck->AddComponent<SphereCollider>();
        Rigidbody* rb = Body(puck, 2);
        Frames(1);
        rb->AddForce(c.amount, c.mode);
        // Exactly one frame passes between the push and the reading; the expected speed for Force
        // depends on that frame's length.
        Frames(1);
        EXPECT_NEAR(rb->velocity.x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
        Destroy(puck);
        Frames(1);
    }
}

TEST_F(BodyTest, CollidersOnChildrenMoveWithTheBody) {
    Floor();
    GameObject* table = Object("Table", {0, 2, 0});
    Rigidbody* rb = Body(table, 3);
    GameObject* top = GameObject::Create("Top", &table->GetTransform());
    // The top spans 0.8 to 1.0 above the table's origin and the legs 0 to 0.8, so the table stands
    // with its origin at 0. If the leg colliders were not part of the body, it would sink until
    // the top lay on the floor.
    top->GetTransform().SetLocalPosition({0, 0.9f, 0});
    top->AddComponent<BoxCollider>()->size = {2, 0.2f, 1};
    for (float x : {-0.9f, 0.9f}) {
        GameObject* leg = GameObject::Create("Leg", &table->GetTransform());
        leg->GetTransform().SetLocalPosition({x, 0.4f, 0});
        leg->AddComponent<BoxCollider>()->size = {0.1f, 0.8f, 1};
    }
    Step(3.0);
    EXPECT_NEAR(table->GetTransform().Position().y, 0.0f, 0.05f);
    EXPECT_LT(glm::length(rb->velocity), 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    // The hit names the child that owns the collider, but the body found is the one on its parent.
    EXPECT_EQ(hit.GameObjectHit()->Name(), "Top");
    EXPECT_EQ(hit.RigidbodyHit(), rb);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
    // The bounds are in world space and must have followed the fall: the top's centre is now at
    // 0.9, down from 2.9.
    Bounds b = top->GetComponent<Collider>()->GetBounds();
    EXPECT_NEAR(b.center.y, 0.9f, 0.05f);
    EXPECT_NEAR(b.size.x, 2.0f, 0.05f);
}

}  // namespace
}  // namespace world_tests
