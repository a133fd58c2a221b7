/*
 * Drives a first person player through fed input and simulated time, and checks where it ends up
 * and where it looks. SetUp builds a body with a capsule, a head carrying the camera and a
 * controller, then lets it settle on the floor. Each test feeds keys, stick, mouse or touches,
 * advances the world with Step or Frames, and reads the transforms back. Fed input matters only
 * once time has run, so the checks come after a step or frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/world/Camera.h"
#include "engine/world/CapsuleCollider.h"
#include "engine/world/FirstPersonController.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace world_tests {
namespace {

class PlayerTest : public WorldFixture {
protected:
    void SetUp() override {
        Floor();
        player = Object("Player", {0, 0.5f, 0});
        auto* cap = player->AddComponent<CapsuleCollider>();
        cap->radius = 0.4f;
        cap->height = 1.8f;
        // Half the height of 1.8 puts the capsule's lowest point at the player's origin, so P().y
        // reads as the height of the feet above the floor.
        cap->center = {0, 0.9f, 0};
        GameObject* head = GameObject::Create("Head", &player->GetTransform());
        head->GetTransform().SetLocalPosition({0, 1.6f, 0});
        head->AddComponent<Camera>();
        controller = player->AddComponent<FirstPersonController>();
        // The player starts half a unit up; this second lets it drop and come to rest before a
        // test begins.
        Step(1.0);
    }
    glm::vec3 P() const { return player->GetTransform().Position(); }

    GameObject* player = nullptr;
    FirstPersonController* controller = nullptr;
};

TEST_F(PlayerTest, StandsOnTheFloorWithACameraChild) {
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_NEAR(P().y, 0.0f, 0.05f);
    ASSERT_NE(controller->GetCamera(), nullptr);
    EXPECT_EQ(controller->GetCamera()->GetGameObject().Name(), "Head");
    // SetUp adds no Rigidbody itself, so one has to come along with the components it does add.
    EXPECT_TRUE(player->GetComponent<Rigidbody>()->isKinematic);
}

TEST_F(PlayerTest, WalkingIntoAWallStopsAtIt) {
    struct Case {
        std::set<std::string> keys;
        glm::vec2 stick;
        bool mobile;
        float yaw;
    };
    // Four ways to ask for the same walk along +z. In the last the body faces -x, where its
    // right-hand side is +z, so "d" leads to the wall too.
    const Case cases[] = {
        {{"w"}, {0, 0}, false, 0},
        {{"up"}, {0, 0}, false, 0},
        {{}, {0, 1}, true, 0},
        {{"d"}, {0, 0}, false, -90},
    };
    Box("Wall", {0, 1, 5}, {10, 2, 1});  // its face at z = 4.5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.empty() ? "stick" : *c.keys.begin());
        // The previous case left the player at the wall, so each one starts again from the origin
        // with its own heading.
        player->GetTransform().SetPositionAndRotation({0, 0, 0}, Transform::EulerToQuat({0, c.yaw, 0}));
        Input::SetMobilePlatform(c.mobile);
        InputState s;
        s.keys = c.keys;
        s.moveStick = c.stick;
        Input::Feed(s);
        Step(1.0);
        EXPECT_GT(P().z, 2.5f) << "walks";
        Step(3.0);
        // The capsule's centre stops its radius plus the skin width short of the face: 4.1 minus
        // skinWidth.
        EXPECT_NEAR(P().z, 4.5f - 0.4f - controller->skinWidth, 0.03f) << "stops at the wall";
        EXPECT_NEAR(P().x, 0.0f, 0.01f);
        EXPECT_NEAR(P().y, 0.0f, 0.05f);
        // Clears the keys, the stick and the platform flag, and runs a frame with nothing held, so
        // that one case's input does not carry into the next.
        Input::Feed({});
        Input::SetMobilePlatform(false);
        Frames(1);
    }
}

TEST_F(PlayerTest, SlidesAlongAWallWalkedIntoAtAnAngle) {
    Box("Wall", {0, 1, 5}, {20, 2, 1});
    player->GetTransform().SetRotation(Transform::EulerToQuat({0, 45, 0}));
    Keys({"w"});
    Step(4.0);
    EXPECT_NEAR(P().z, 4.5f - 0.4f - controller->skinWidth, 0.03f);
    // At 45 degrees x and z grow alike, so a player that stuck on contact would stand near x =
    // 4.1. Getting past 4.5 takes sliding.
    EXPECT_GT(P().x, 4.5f) << "keeps going along the wall";
}

TEST_F(PlayerTest, ClimbsLowStepsButNotHighOnes) {
    // The step is 0.2 high and spans z = 2 to 4; the ledge is 1 high with its front at z = 7. The
    // first second has to bring the player onto the step, the next three over it and up to the
    // ledge.
    Box("Step", {0, 0.1f, 3}, {4, 0.2f, 2});
    Box("Ledge", {0, 0.5f, 8}, {4, 1.0f, 2});
    Keys({"w"});
    Step(1.0);
    EXPECT_NEAR(P().y, 0.2f, 0.05f) << "on the step";
    Step(3.0);
    EXPECT_NEAR(P().z, 7.0f - 0.4f - controller->skinWidth, 0.05f) << "stopped by the ledge";
    EXPECT_NEAR(P().y, 0.0f, 0.05f) << "back on the floor beyond the step";
}

TEST_F(PlayerTest, FallsUntilItLands) {
    player->GetTransform().SetPosition({0, 4, 0});
    Frames(1);
    EXPECT_FALSE(controller->IsGrounded());
    Step(2.0);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_NEAR(P().y, 0.0f, 0.05f);
}

TEST_F(PlayerTest, DraggingTurnsTheBodyAndTiltsTheCamera) {
    struct Case {
        bool touch;
        glm::vec2 drag;  // pixels per frame, over 10 frames
        float yaw, pitch;
    };
    // The angles in the table are worked out from 0.15 degrees per pixel, so another default would
    // make them meaningless.
    ASSERT_FLOAT_EQ(controller->lookSensitivity, 0.15f);
    const Case cases[] = {
        {false, {20, 0}, 30, 0},     // 200 pixels right: 30 degrees to the right
        {false, {0, 10}, 0, -15},    // up: looks up
        {false, {0, -100}, 0, 80},   // down, clamped
        {true, {-20, 0}, 330, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        // Expected angles count from zero, so body and camera are both turned back; otherwise the
        // first case's 30 degrees would add to the next.
        player->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
        controller->GetCamera()->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        glm::vec2 at(1500, 500);
        // Eleven frames make ten moves: the first only presses, with no delta. A touch carries
        // just its position, so its movement has to come from one frame to the next under the same
        // id.
        for (int i = 0; i <= 10; ++i) {
            InputState st;
            if (c.touch) {
                st.touches.push_back({7, at, i == 0 ? TouchPhase::Began : TouchPhase::Moved});
            } else {
                st.mouseHeld = true;
                st.mousePosition = at;
                st.mouseDelta = i == 0 ? glm::vec2(0) : c.drag;
            }
            Input::Feed(st);
            Frames(1);
            at += c.drag;
        }
        Input::Feed({});
        // Turning that went on after the release would show in the angles below.
        Frames(2);
        float yaw = controller->Yaw();
        // Adding 360 before fmod brings negative angles into range, since fmod keeps the sign: -30
        // and 330 both become 330.
        EXPECT_NEAR(std::fmod(yaw + 360.0f, 360.0f), std::fmod(c.yaw + 360.0f, 360.0f), 0.01f);
        EXPECT_NEAR(controller->Pitch(), c.pitch, 0.01f);
        EXPECT_NEAR(player->GetTransform().EulerAngles().y, std::fmod(c.yaw + 360.0f, 360.0f), 0.05f);
        // Yaw is looked for on the body and pitch on the camera's local rotation, so looking up or
        // down must not tilt the capsule.
        float camPitch = controller->GetCamera()->GetTransform().LocalEulerAngles().x;
        EXPECT_NEAR(std::fmod(camPitch + 360.0f, 360.0f), std::fmod(c.pitch + 360.0f, 360.0f), 0.05f);
    }
}

TEST_F(PlayerTest, ADriverLooksAtATargetThroughThePointer) {
    const glm::vec3 targets[] = {{3, 1.6f, 3}, {-2, 0, -4}, {0, 5, 1}, {5, 1.6f, 0}};
    // The view is not reset between targets, so each drag is worked out from wherever the last one
    // left it. The third target needs about 74 degrees upwards: 3.4 up for 1 across.
    for (const glm::vec3& target : targets) {
        glm::vec2 drag = controller->DragToLookAt(target);
        InputState st;
        st.mouseHeld = true;
        st.mouseDelta = drag;
        Input::Feed(st);
        Frames(1);
        Input::Feed({});
        Frames(1);
        const Transform& eye = controller->GetCamera()->GetTransform();
        glm::vec3 want = glm::normalize(target - eye.Position());
        // A dot product of 0.9999 allows an error of about 0.8 degrees.
        EXPECT_GT(glm::dot(eye.Forward(), want), 0.9999f) << target.x << "," << target.y << "," << target.z;
    }
}

TEST_F(PlayerTest, TouchesOnTheStickSideDoNotLook) {
    for (int i = 0; i <= 10; ++i) {
        InputState st;
        // Slides from x = 100 to 300. Counted as looking, those 200 pixels would turn the body by
        // 30 degrees.
        st.touches.push_back({1, {100.0f + 20.0f * static_cast<float>(i), 300}, i == 0 ? TouchPhase::Began : TouchPhase::Moved});
        Input::Feed(st);
        Frames(1);
    }
    EXPECT_NEAR(controller->Yaw(), 0.0f, 1e-4f);
}

TEST_F(PlayerTest, PushesTriggersLikeAnyBody) {
    GameObject* door = Box("Door", {0, 1, 3}, {2, 2, 0.5f});
    door->GetComponent<Collider>()->isTrigger = true;
    auto* rec = door->AddComponent<TriggerRecorder>();
    Keys({"w"});
    Step(3.0);
    EXPECT_GT(P().z, 5.0f) << "walks through a trigger";
    // Comparing the whole list also rules out repeated events while the player is inside the door.
    EXPECT_EQ(rec->events, (std::vector<std::string>{"enter Player", "exit Player"}));
}

}  // namespace
}  // namespace world_tests
