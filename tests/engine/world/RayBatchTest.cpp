#include <gtest/gtest.h>

#include <random>

#include "engine/world/CapsuleCollider.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace {

class RayBatchTest : public world_tests::WorldFixture {};

// A batch answers every ray as a single cast would: short and long rays, inside and outside the
// world's bounds, through masks and triggers, against boxes, spheres, capsules and a mesh.
TEST_F(RayBatchTest, FindsWhatSingleCastsFind) {
    Box("box", {0, 0, 3}, {1, 1, 1});
    Object("ball", {2, 0.5f, 3}, 4)->AddComponent<SphereCollider>()->radius = 0.6f;
    auto* capsule = Object("capsule", {-2, 0, 3})->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    Box("sensor", {0, 0, 6}, {4, 4, 0.5f})->GetComponent<BoxCollider>()->isTrigger = true;
    Object("quad", {0, 2, 2.5f})->AddComponent<MeshCollider>()->sharedMesh = Quad();
    Frames(1);

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(-4, 4), along(-2, 9), turn(-1, 1);
    const float lengths[] = {0.05f, 0.33f, 2.0f, 30.0f, 1e30f};
    const int masks[] = {Layers::AllMask, Layers::DefaultRaycastMask, ~Layers::Bit(4)};
    const QueryTriggerInteraction triggers[] = {QueryTriggerInteraction::UseGlobal, QueryTriggerInteraction::Ignore,
                                                QueryTriggerInteraction::Collide};
    int hits = 0;
    RayBatch batch;
    for (int i = 0; i < 3000; ++i) {
        glm::vec3 origin(across(rng), across(rng) * 0.5f, along(rng));
        glm::vec3 direction(turn(rng) * 0.3f, turn(rng) * 0.3f, turn(rng) > -0.5f ? 1.0f : -1.0f);
        float length = lengths[i % 5];
        int mask = masks[i % 3];
        QueryTriggerInteraction t = triggers[(i / 3) % 3];
        RaycastHit single, batched;
        bool a = Physics::Raycast(origin, direction, single, length, mask, t);
        bool b = batch.Raycast(origin, direction, batched, length, mask, t);
        ASSERT_EQ(a, b) << "ray " << i;
        if (!a) continue;
        ++hits;
        EXPECT_EQ(single.collider, batched.collider) << "ray " << i;
        EXPECT_EQ(single.distance, batched.distance) << "ray " << i;
        EXPECT_EQ(single.point, batched.point) << "ray " << i;
        EXPECT_EQ(single.normal, batched.normal) << "ray " << i;
        EXPECT_EQ(single.triangleIndex, batched.triangleIndex) << "ray " << i;
    }
    EXPECT_GT(hits, 200);  // the table really reaches the shapes (281 of 3,000)
}

TEST_F(RayBatchTest, BringsPendingCollidersInWhenMade) {
    Box("late", {0, 0, 3}, {1, 1, 1});  // enabled, but the world has not stepped since
    RayBatch batch;
    RaycastHit hit;
    ASSERT_TRUE(batch.Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.GameObjectHit()->Name(), "late");
    EXPECT_FLOAT_EQ(hit.distance, 2.5f);
    EXPECT_FALSE(batch.Raycast({0, 0, 0}, {0, 0, 1}, hit, 2.4f));
}

}  // namespace
