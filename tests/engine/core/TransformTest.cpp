/*
 * Pins down the conventions of Transform: angles in degrees, forward along +Z, positive yaw
 * turning towards +X and positive pitch turning down. Further tests check how world and local
 * values relate when a parent is set, moved or removed, and how objects are looked up by path.
 * Each test builds its small hierarchy through GameObject::Create and reads the world values back.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

using TransformTest = testing_support::SceneFixture;

// Compares axis by axis with a tolerance, since rotations go through sines and cosines and rarely
// give exact numbers.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, YawTurnsForwardFromZTowardsX) {
    auto* o = GameObject::Create("o");
    o->GetTransform().SetEulerAngles({0, 90, 0});
    ExpectNear(o->GetTransform().Forward(), {1, 0, 0});
    o->GetTransform().SetEulerAngles({90, 0, 0});
    ExpectNear(o->GetTransform().Forward(), {0, -1, 0});  // pitching down by 90
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{10, 20, 30}, {350, 45, 0}, {0, 270, 15}, {80, 10, 200}};
    for (auto e : cases) {
        // Compares rotations rather than angles, because different triples can mean the same turn,
        // such as 350 and -10 degrees.
        glm::vec3 back = Transform::QuatToEuler(Transform::EulerToQuat(e));
        glm::quat a = Transform::EulerToQuat(e), b = Transform::EulerToQuat(back);
        // A quaternion and its negative describe the same rotation, so the dot product of two
        // equal ones is either 1 or -1.
        EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacement) {
    auto* parent = GameObject::Create("parent");
    parent->GetTransform().SetPosition({5, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("child");
    child->GetTransform().SetPosition({1, 2, 3});
    child->GetTransform().SetEulerAngles({0, 45, 0});
    glm::vec3 fwd = child->GetTransform().Forward();

    // By default the world placement is kept and the local values are worked out anew: under a
    // parent scaled by 2, a world scale of 1 needs a local scale of 0.5.
    child->GetTransform().SetParent(&parent->GetTransform());
    ExpectNear(child->GetTransform().Position(), {1, 2, 3});
    ExpectNear(child->GetTransform().Forward(), fwd);
    ExpectNear(child->GetTransform().LossyScale(), {1, 1, 1});
    EXPECT_EQ(parent->GetTransform().ChildCount(), 1);

    parent->GetTransform().SetPosition({6, 0, 0});
    // The parent moved by 1 along world X and the child follows by exactly that; the parent's turn
    // and scale act on the local offset, which hasn't changed.
    ExpectNear(child->GetTransform().Position(), {2, 2, 3});

    child->GetTransform().SetParent(nullptr);
    ExpectNear(child->GetTransform().Position(), {2, 2, 3});
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
}

TEST_F(TransformTest, ReparentingWithoutKeepingUsesLocalValues) {
    auto* parent = GameObject::Create("parent");
    parent->GetTransform().SetPosition({5, 0, 0});
    auto* child = GameObject::Create("child");
    child->GetTransform().SetLocalPosition({1, 0, 0});
    // With false the local position (1, 0, 0) is kept as it is and now counts from the parent at x
    // = 5, which puts the child at x = 6.
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    ExpectNear(child->GetTransform().Position(), {6, 0, 0});
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    auto* o = GameObject::Create("o");
    o->GetTransform().SetPosition({1, 1, 1});
    o->GetTransform().LookAt({1, 1, 5});
    ExpectNear(o->GetTransform().Forward(), {0, 0, 1});
    o->GetTransform().LookAt({4, 5, 1});
    // From (1, 1, 1) to (4, 5, 1) is (3, 4, 0), of length 5, so forward is (0.6, 0.8, 0). The
    // check on Up rules out a view that is right but upside down.
    ExpectNear(o->GetTransform().Forward(), glm::normalize(glm::vec3(3, 4, 0)));
    EXPECT_GT(o->GetTransform().Up().y, 0.0f);
}

TEST_F(TransformTest, ParentCannotBecomeItsOwnDescendant) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", &a->GetTransform());
    // b already hangs below a, so this would close a loop. The call is refused with a log line,
    // and a remains a root.
    a->GetTransform().SetParent(&b->GetTransform());
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(log->ContainsPart("own descendant"));
}

TEST_F(TransformTest, FindWalksANamePath) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", &a->GetTransform());
    auto* c = GameObject::Create("c", &b->GetTransform());
    c->SetActive(false);
    // The path starts below the object it is called on, and a switched-off object is found as
    // well.
    EXPECT_EQ(a->GetTransform().Find("b/c"), &c->GetTransform());
    EXPECT_EQ(a->GetTransform().Find("b/x"), nullptr);
}

}  // namespace
