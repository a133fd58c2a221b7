/*
 * Checks how a camera turns screen points into world rays and back, and which camera counts as the
 * main one. SetUp fixes an 800 by 600 screen and an eye at (1, 2, 3) facing +x, so expected values
 * can be worked out by hand. The mapping tests send points through one conversion and compare with
 * another, so an error in either direction shows up.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/world/Camera.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace world_tests {
namespace {

class CameraTest : public WorldFixture {
protected:
    void SetUp() override {
        runtime->SetScreenSize({800, 600});
        GameObject* o = Object("Eye", {1, 2, 3});
        o->GetTransform().SetEulerAngles({0, 90, 0});  // looking along +x
        cam = o->AddComponent<Camera>();
        cam->fieldOfView = 90;
    }
    Camera* cam = nullptr;
};

TEST_F(CameraTest, ScreenPointsBecomeRaysFromTheCamera) {
    struct Case {
        glm::vec2 screen;
        glm::vec3 direction;
    };
    // With 90 degrees from bottom to top, the view one unit ahead reaches tan(45) = 1 up and down
    // and 800/600 = 1.33 to each side. Screen y grows upwards, so (0, 0) is the lower left corner.
    const float a = 800.0f / 600.0f;
    const Case cases[] = {
        {{400, 300}, {1, 0, 0}},
        {{400, 600}, glm::normalize(glm::vec3(1, 1, 0))},
        {{400, 0}, glm::normalize(glm::vec3(1, -1, 0))},
        {{800, 300}, glm::normalize(glm::vec3(1, 0, -a))},  // right of the view is -z when facing +x
        {{0, 0}, glm::normalize(glm::vec3(1, -1, a))},
    };
    for (const Case& c : cases) {
        Ray r = cam->ScreenPointToRay(c.screen);
        EXPECT_NEAR(glm::distance(r.direction, c.direction), 0.0f, 1e-5f) << c.screen.x << "," << c.screen.y;
        // The ray starts on the near plane, not at the eye. A slanted ray travels near /
        // cos(angle) to get there: 1.41 times the near distance for (400, 600).
        EXPECT_NEAR(glm::distance(r.origin, glm::vec3(1, 2, 3) + c.direction * (cam->nearClipPlane / glm::dot(c.direction, glm::vec3(1, 0, 0)))), 0.0f, 1e-5f);
        Ray v = cam->ViewportPointToRay(c.screen / glm::vec2(800, 600));
        EXPECT_NEAR(glm::distance(v.direction, r.direction), 0.0f, 1e-6f);
    }
}

TEST_F(CameraTest, WorldPointsMapToTheScreenAndBack) {
    const glm::vec3 points[] = {{11, 2, 3}, {6, 4, 1}, {3, 1, 4}, {20, -5, 10}};
    for (const glm::vec3& p : points) {
        glm::vec3 s = cam->WorldToScreenPoint(p);
        // z is depth along the view direction, not distance from the eye: (6, 4, 1) gives 5
        // although it is 5.74 away.
        EXPECT_NEAR(s.z, p.x - 1, 1e-4f);
        EXPECT_NEAR(glm::distance(cam->ScreenToWorldPoint(s), p), 0.0f, 1e-3f);
        Ray r = cam->ScreenPointToRay(glm::vec2(s));
        glm::vec3 toPoint = glm::normalize(p - r.origin);
        EXPECT_NEAR(glm::dot(toPoint, r.direction), 1.0f, 1e-5f);
    }
    glm::vec3 centre = cam->WorldToScreenPoint({11, 2, 3});
    EXPECT_NEAR(centre.x, 400, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
}

TEST_F(CameraTest, TheScreenRayFindsWhatThePointerIsOver) {
    Box("Target", {10, 2, 3}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(glm::vec2(400, 300)), hit, 100));
    EXPECT_EQ(hit.GameObjectHit()->Name(), "Target");
    EXPECT_FALSE(Physics::Raycast(cam->ScreenPointToRay(glm::vec2(10, 10)), hit, 100));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    // The camera from SetUp is enabled but never tagged here, so it does not count.
    EXPECT_EQ(Camera::Main(), nullptr);
    GameObject* a = Object("A", {0, 0, 0});
    a->SetTag("MainCamera");
    Camera* first = a->AddComponent<Camera>();
    GameObject* b = Object("B", {0, 0, 0});
    b->SetTag("MainCamera");
    Camera* second = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    b->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), first);
    // b is still inactive, so with a gone no tagged camera is left to choose.
    Destroy(a);
    Frames(1);
    EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace world_tests
