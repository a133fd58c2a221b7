#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/world/CapsuleCollider.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace {

class RayBatchTest : public world_tests::WorldFixture {
protected:
    struct Cast {
        std::string what;
        glm::vec3 origin, direction;
        float length;
        int mask = Layers::AllMask;
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
    };

    // Every ray cast three times through one batch (a cell of space is gathered on its second
    // ray and serves from then on), each answer the single cast's to the bit. Returns the hits.
    int ExpectSameAsSingleCasts(const std::vector<Cast>& casts) {
        RayBatch batch;
        int hits = 0;
        for (int round = 0; round < 3; ++round)
            for (const Cast& c : casts) {
                RaycastHit single, batched;
                bool a = Physics::Raycast(c.origin, c.direction, single, c.length, c.mask, c.triggers);
                bool b = batch.Raycast(c.origin, c.direction, batched, c.length, c.mask, c.triggers);
                EXPECT_EQ(a, b) << c.what << " (round " << round << ")";
                if (!a || !b) continue;
                hits += round == 0 ? 1 : 0;
                EXPECT_EQ(single.collider, batched.collider) << c.what;
                EXPECT_EQ(single.distance, batched.distance) << c.what;
                EXPECT_EQ(single.point, batched.point) << c.what;
                EXPECT_EQ(single.normal, batched.normal) << c.what;
                EXPECT_EQ(single.triangleIndex, batched.triangleIndex) << c.what;
                EXPECT_EQ(single.textureCoord, batched.textureCoord) << c.what;
                EXPECT_EQ(single.barycentricCoordinate, batched.barycentricCoordinate) << c.what;
            }
        return hits;
    }

    // Boxes side by side (a seam), a ball, a capsule, a trigger, a quad on layer 4, a kinematic
    // body of two boxes, a post and a cluster of small crates crowding one corner.
    void BuildYard() {
        Box("left", {-0.5f, 0, 2}, {1, 1, 1});
        Box("right", {0.5f, 0, 2}, {1, 1, 1});
        Object("ball", {2, 0, 2})->AddComponent<SphereCollider>()->radius = 0.4f;
        Object("capsule", {-2, 0, 2})->AddComponent<CapsuleCollider>()->radius = 0.3f;
        Box("post", {-2.4f, -1.6f, 1.5f}, {0.4f, 0.4f, 0.4f});  // its faces lie inside cells, clear of their borders
        Box("sensor", {0, 0, 3.5f}, {2, 2, 0.2f})->GetComponent<BoxCollider>()->isTrigger = true;
        Object("quad", {0, 1.5f, 2}, 4)->AddComponent<MeshCollider>()->sharedMesh = Quad();
        auto* cart = Box("cart", {0, -2, 2}, {1, 0.5f, 1});
        auto* handle = Box("handle", {0, 0.5f, 0}, {0.2f, 0.5f, 0.2f});
        handle->GetTransform().SetParent(&cart->GetTransform(), false);
        Body(cart, 1, true);
        for (int i = 0; i < 24; ++i)
            Box("crate" + std::to_string(i), {3 + 0.2f * static_cast<float>(i % 4), -2 + 0.2f * static_cast<float>(i / 4), 3},
                {0.15f, 0.15f, 0.15f});
        Frames(1);
    }
};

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

// Short rays where the answer is easy to get wrong: starting inside a shape, along faces and
// edges, into the seam of two boxes (two hits at one distance), just short of a face, from one
// cell of space into the next, through masks and triggers, into a body's parts, in the crowded
// corner, in the open and far outside.
TEST_F(RayBatchTest, ShortRaysFindWhatSingleCastsFind) {
    BuildYard();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const glm::vec3 ahead{0, 0, 1};
    std::vector<Cast> casts = {
        {"from inside a box out through its far face", {-0.5f, 0, 2}, ahead, 0.5f},
        {"from inside a box into its neighbour", {-0.3f, 0, 2}, {1, 0, 0}, 0.5f},
        {"from inside the ball", {2, 0, 2}, ahead, 0.3f},
        {"from inside the capsule", {-2, 0, 2}, ahead, 0.3f},
        {"from a face, going out", {0, 0, 2.5f}, ahead, 0.3f},
        {"from a face, going in", {0, 0.2f, 1.5f}, ahead, 0.3f},
        {"into the seam of two boxes", {0, 0, 1.2f}, ahead, 0.5f},
        {"into the seam, slanted", {-0.1f, 0.1f, 1.2f}, {0.3f, 0, 1}, 0.5f},
        {"grazing the top face", {-0.8f, 0.5f, 1.8f}, {1, 0, 0}, 0.45f},
        {"onto a top edge", {0, 0.8f, 1.2f}, {0, -0.3f, 0.3f}, 0.45f},
        {"onto a corner", {-1.3f, 0.8f, 1.2f}, {0.3f, -0.3f, 0.3f}, 0.5f},
        {"a hair short of a face", {0, 0, 1.2f}, ahead, 0.2999f},
        {"exactly reaching a face", {0, 0, 1.0f}, ahead, 0.5f},
        {"a little longer than a cell serves", {0, 0, 0.99f}, ahead, 0.51f},
        {"from the next cell over onto the post, along x", {-1.9f, -1.6f, 1.5f}, {-1, 0, 0}, 0.45f},
        {"from the next cell over onto the post, along z", {-2.4f, -1.6f, 0.95f}, ahead, 0.45f},
        {"across a cell's corner onto the post", {-1.95f, -1.6f, 0.97f}, {-1, 0, 1}, 0.5f},
        {"towards the ball", {2, 0, 1.3f}, ahead, 0.33f},
        {"towards the capsule", {-2, 0, 1.5f}, ahead, 0.33f},
        {"through the trigger, default", {0, 0, 3.2f}, ahead, 0.5f},
        {"through the trigger, ignored", {0, 0, 3.2f}, ahead, 0.5f, Layers::AllMask, QueryTriggerInteraction::Ignore},
        {"through the trigger, collide", {0, 0, 3.2f}, ahead, 0.5f, Layers::AllMask, QueryTriggerInteraction::Collide},
        {"onto the quad", {0.1f, 1.6f, 1.8f}, ahead, 0.33f},
        {"onto the quad, layer masked", {0.1f, 1.6f, 1.8f}, ahead, 0.33f, ~Layers::Bit(4)},
        {"onto the cart", {0.2f, -2, 1.3f}, ahead, 0.4f},
        {"onto the cart's handle", {0, -1.5f, 1.7f}, ahead, 0.4f},
        {"among the crates", {3.3f, -1.5f, 2.7f}, ahead, 0.33f},
        {"along the crates", {2.8f, -1.6f, 3}, {1, 0, 0}, 0.5f},
        {"in the open", {0, 0, -1}, ahead, 0.33f},
        {"beyond the world's bounds", {0, 40, 2}, ahead, 0.33f},
        {"not normalised", {0, 0.2f, 1.3f}, {0, 0, 7}, 0.33f},
        {"no direction", {0, 0, 1.3f}, {0, 0, 0}, 0.33f},
        {"no length", {0, 0, 1.3f}, ahead, 0},
        {"not a number", {nan, 0, 1.3f}, ahead, 0.33f},
        {"a long ray", {0, 0, -5}, ahead, 20},
    };
    // A spray's worth of short rays through the yard, in random order.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-3, 4), y(-2.5f, 2), z(0.8f, 3.8f), turn(-1, 1), length(0.02f, 0.5f);
    for (int i = 0; i < 1500; ++i)
        casts.push_back({"random ray " + std::to_string(i), {x(rng), y(rng), z(rng)}, {turn(rng), turn(rng), turn(rng)},
                         length(rng), i % 4 == 0 ? ~Layers::Bit(4) : Layers::AllMask});
    int hits = ExpectSameAsSingleCasts(casts);
    EXPECT_GT(hits, 50);  // the table reaches the shapes (72 of its 1,535 rays hit)
}

// A world of enormous extent (a ground of 4,000 km) with shapes near the origin and far out,
// where cells of space no longer have exact corners.
TEST_F(RayBatchTest, HugeWorldFindsWhatSingleCastsFind) {
    Box("ground", {0, -0.5f, 0}, {4e6f, 1, 4e6f});
    Box("near", {0, 0.5f, 2}, {1, 1, 1});
    Box("far", {1.5e6f, 0.5f, 2}, {1, 1, 1});
    Box("farther", {-3e5f, 0.5f, -7e4f}, {1, 1, 1});
    Frames(1);
    std::vector<Cast> casts;
    for (glm::vec3 at : {glm::vec3(0, 0, 0), glm::vec3(1.5e6f, 0, 0), glm::vec3(-3e5f, 0, -7e4f - 2)})
        for (float dy : {0.2f, 0.05f, -0.1f})
            for (float start : {1.2f, 1.45f, 1.6f})
                casts.push_back({"ray " + std::to_string(casts.size()), at + glm::vec3(0.1f, 0.3f, start), {0, dy, 1}, 0.4f});
    EXPECT_GT(ExpectSameAsSingleCasts(casts), 9);  // 18 of 27 hit
}

// A batch kept while the world changes under it (against the advice) answers from the world as
// it stands, never from what it gathered before.
TEST_F(RayBatchTest, AnswersFromTheWorldAfterItChanged) {
    GameObject* gone = Box("gone", {0, 0, 2}, {1, 1, 1});
    Box("behind", {0, 0, 3}, {1, 1, 1});
    GameObject* moved = Box("moved", {2, 0, 2}, {1, 1, 1});
    Box("corner", {8, 0, 8}, {1, 1, 1});  // the world's bounds, which a batch takes once, reach past the move
    Frames(1);
    const glm::vec3 ahead{0, 0, 1};
    RayBatch batch;
    RaycastHit hit;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(batch.Raycast({0, 0, 1.3f}, ahead, hit, 0.4f));
        EXPECT_EQ(hit.GameObjectHit(), gone);
        EXPECT_FALSE(batch.Raycast({4.3f, 0, 1.3f}, ahead, hit, 0.4f));  // nothing there yet
    }
    Destroy(gone);
    moved->GetTransform().SetPosition({4.3f, 0, 2});
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(batch.Raycast({0, 0, 1.3f}, ahead, hit, 0.4f));
        ASSERT_TRUE(batch.Raycast({4.3f, 0, 1.3f}, ahead, hit, 0.4f));
        EXPECT_EQ(hit.GameObjectHit(), moved);
        ASSERT_TRUE(batch.Raycast({0, 0, 2.3f}, ahead, hit, 0.4f));
        EXPECT_EQ(hit.GameObjectHit()->Name(), "behind");
    }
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
