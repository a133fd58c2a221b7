/*
 * Casts rays at small scenes and checks which collider answers and what the hit reports. Most rays
 * start at the origin and run along +z, so a box centred at z with depth d is met at z - d/2. New
 * colliders are found without running a frame first, and so are changes of layer or enabled state.
 * Moves, resizing, mended meshes and destroyed objects are checked after a frame or an explicit
 * sync.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/render/MeshFilter.h"
#include "engine/world/CapsuleCollider.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace world_tests {
namespace {

class RaycastTest : public WorldFixture {};

TEST_F(RaycastTest, DefaultMaskSkipsLayerTwoAndHitsWhatLiesBehind) {
    struct Case {
        int panelLayer;
        int mask;
        const char* expected;
    };
    // The panel stands in front of the wall, so "Wall" means the mask let the ray pass the panel.
    // Layer 31 is the sign bit of a 32-bit int mask and must still count as an ordinary layer.
    const Case cases[] = {
        {Layers::IgnoreRaycast, Layers::DefaultRaycastMask, "Wall"},
        {0, Layers::DefaultRaycastMask, "Panel"},
        {31, Layers::DefaultRaycastMask, "Panel"},
        {Layers::IgnoreRaycast, Layers::AllMask, "Panel"},
        {8, ~Layers::Bit(8), "Wall"},
    };
    GameObject* panel = Box("Panel", {0, 0, 2}, {2, 2, 0.2f});
    Box("Wall", {0, 0, 5}, {4, 4, 1});
    for (const Case& c : cases) {
        panel->SetLayer(c.panelLayer);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, c.mask)) << c.panelLayer;
        EXPECT_EQ(hit.GameObjectHit()->Name(), c.expected) << "panel layer " << c.panelLayer;
    }
    panel->SetLayer(Layers::IgnoreRaycast);
    RaycastHit hit;
    // Without a length or mask the cast still skips the panel, so the default mask applies. The
    // wall's face is at 5 - 0.5 = 4.5, which the length of 4.4 below does not reach.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.4f));
}

TEST_F(RaycastTest, PrimitiveHitsReportPointNormalAndDistance) {
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float distance;
        glm::vec3 normal;
    };
    GameObject* box = Box("Box", {0, 0, 10}, {2, 2, 2});
    box->GetTransform().SetEulerAngles({0, 30, 0});
    GameObject* sphere = Object("Sphere", {10, 0, 0});
    sphere->AddComponent<SphereCollider>()->radius = 1;
    // The second sphere ray comes down the y axis, whose scale is 1, and still meets the surface
    // at 2: the shape stays a sphere instead of becoming an ellipsoid.
    sphere->GetTransform().SetLocalScale({2, 1, 1});  // radius follows the largest axis: 2
    GameObject* capsule = Object("Capsule", {0, 0, -10});
    auto* cap = capsule->AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    // The height includes the round ends, so the capsule reaches from y = -2 to 2 and its straight
    // part from -1.5 to 1.5.
    cap->height = 4;
    cap->direction = 1;
    const float cos30 = std::cos(glm::radians(30.0f));
    // The box's turned face lies 1 from its centre, measured squarely; along the ray that is 1 /
    // cos(30) = 1.155, giving 8.845. The last ray passes at y = 1.6, 0.1 above the centre of the
    // capsule's top end, where half the chord is sqrt(0.25 - 0.01) = 0.49, giving 1.51.
    const Case cases[] = {
        {"Box", {0, 0, 0}, {0, 0, 1}, 10 - 1 / cos30, {-0.5f, 0, -cos30}},
        {"Sphere", {0, 0, 0}, {1, 0, 0}, 8, {-1, 0, 0}},
        {"Sphere", {10, 5, 0}, {0, -1, 0}, 3, {0, 1, 0}},
        {"Capsule", {0, 0, 0}, {0, 0, -1}, 9.5f, {0, 0, 1}},
        {"Capsule", {0, 5, -10}, {0, -1, 0}, 3, {0, 1, 0}},
        {"Capsule", {0, 1.6f, -12}, {0, 0, 1}, 2 - std::sqrt(0.25f - 0.01f), glm::normalize(glm::vec3(0, 0.1f, -std::sqrt(0.24f)))},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 100)) << c.name;
        EXPECT_EQ(hit.GameObjectHit()->Name(), c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        // Distance is in world units along the normalised direction, so it leads from the origin
        // to the reported point.
        EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-3f) << c.name;
        // These shapes have no triangles, and -1 says so.
        EXPECT_EQ(hit.triangleIndex, -1);
    }
}

TEST_F(RaycastTest, MeshHitGivesTriangleAndInterpolatedTextureCoordinate) {
    struct Case {
        glm::vec2 at;  // where the ray crosses the quad, in its own x/y
        int triangle;
        glm::vec2 uv;
    };
    // Texture coordinates here are the quad's own x and y plus 0.5, so (0.25, -0.25) gives (0.75,
    // 0.25). Points with x greater than y fall in triangle 0, the others in triangle 1.
    const Case cases[] = {
        {{0.25f, -0.25f}, 0, {0.75f, 0.25f}},
        {{-0.3f, 0.1f}, 1, {0.2f, 0.6f}},
        {{0.0f, -0.4f}, 0, {0.5f, 0.1f}},
        {{-0.45f, 0.45f}, 1, {0.05f, 0.95f}},
    };
    // Scaled by 2 and turned half round about Y: the quad still faces the ray but its x runs the
    // other way.
    GameObject* o = Object("Screen", {0, 1, 5});
    o->GetTransform().SetLocalScale({2, 2, 2});
    o->GetTransform().SetEulerAngles({0, 180, 0});
    o->AddComponent<MeshCollider>()->sharedMesh = Quad();
    for (const Case& c : cases) {
        // Takes a point on the quad to world space: doubled by the scale, x mirrored by the half
        // turn, y raised by 1. For (0.25, -0.25) the ray starts at (-0.5, 0.5, 0). Scale and turn
        // must not change the texture coordinates.
        glm::vec3 origin(-c.at.x * 2, 1 + c.at.y * 2, 0);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(origin, {0, 0, 1}, hit, 100));
        EXPECT_EQ(hit.triangleIndex, c.triangle) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
        glm::vec3 b = hit.barycentricCoordinate;
        // The three corner weights have to sum to 1, or values interpolated with them would be
        // off.
        EXPECT_NEAR(b.x + b.y + b.z, 1.0f, 1e-5f);
    }
}

TEST_F(RaycastTest, MeshColliderTakesTheMeshFilterMeshWhenItHasNone) {
    GameObject* o = Object("Screen", {0, 0, 3});
    o->AddComponent<MeshFilter>()->sharedMesh = Quad();
    // No mesh is assigned to the collider, so the hit can come only from the filter's mesh on the
    // same object.
    o->AddComponent<MeshCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.25f, 0.25f, 0}, {0, 0, 1}, hit));
    // The quad is not turned here, so u grows with world x: 0.25 + 0.5. Together with the
    // half-turned quad above, this needs a quad to be hit from either side.
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);
}

TEST_F(RaycastTest, BrokenMeshIsLeftOutWithALogLine) {
    auto bad = Quad();
    // SetTriangles takes the bad index without complaint as far as this test sees; the collider is
    // what leaves the mesh out and names the object, mesh and index in the log.
    bad->SetTriangles({0, 1, 7});
    GameObject* o = Object("Broken", {0, 0, 3});
    o->AddComponent<MeshCollider>()->sharedMesh = bad;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    EXPECT_TRUE(log->ContainsPart("MeshCollider on 'Broken': mesh 'quad': triangle index 7"));
    bad->SetTriangles({0, 2, 1});  // mended: taken in at the next step
    Frames(1);
    // The mended mesh has one triangle, covering half the quad, so the ray is aimed off centre
    // into that half.
    EXPECT_TRUE(Physics::Raycast({0.2f, -0.2f, 0}, {0, 0, 1}, 100));
}

TEST_F(RaycastTest, SwitchedOffCollidersAreNotHit) {
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* how;
        void (*off)(GameObject&);
        void (*on)(GameObject&);
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(true); }},
        {"object switched off", [](GameObject& o) { o.SetActive(false); }, [](GameObject& o) { o.SetActive(true); }},
    };
    GameObject* front = Box("Front", {0, 0, 2}, {2, 2, 0.5f});
    Box("Back", {0, 0, 6}, {2, 2, 0.5f});
    for (const Case& c : cases) {
        RaycastHit hit;
        // No frame runs between switching and casting, so the change has to show in the very next
        // query. Switching back on is checked as well, which also restores the scene for the next
        // case.
        c.off(*front);
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << c.how;
        EXPECT_EQ(hit.GameObjectHit()->Name(), "Back") << c.how;
        c.on(*front);
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << c.how;
        EXPECT_EQ(hit.GameObjectHit()->Name(), "Front") << c.how;
    }
    Destroy(front);
    // Unlike switching off, destroying is followed by a frame before the cast.
    Frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GameObjectHit()->Name(), "Back");
}

TEST_F(RaycastTest, TriggersAreHitAsAskedOrAsTheGlobalSettingSays) {
    struct Case {
        bool global;
        QueryTriggerInteraction ask;
        const char* expected;
    };
    // The trigger stands before the wall. The global setting decides only for UseGlobal; Collide
    // finds the trigger with the setting off, and Ignore passes it with the setting on.
    const Case cases[] = {
        {true, QueryTriggerInteraction::UseGlobal, "Trigger"},
        {false, QueryTriggerInteraction::UseGlobal, "Wall"},
        {false, QueryTriggerInteraction::Collide, "Trigger"},
        {true, QueryTriggerInteraction::Ignore, "Wall"},
    };
    Box("Trigger", {0, 0, 2}, {2, 2, 2})->GetComponent<Collider>()->isTrigger = true;
    Box("Wall", {0, 0, 6}, {2, 2, 1});
    for (const Case& c : cases) {
        Physics::SetQueriesHitTriggers(c.global);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Layers::DefaultRaycastMask, c.ask));
        EXPECT_EQ(hit.GameObjectHit()->Name(), c.expected) << c.global << " " << static_cast<int>(c.ask);
    }
}

TEST_F(RaycastTest, RayStartingInsideAShapePassesOutOfIt) {
    Box("Around", {0, 0, 0}, {2, 2, 2});
    Object("Ball", {0, 0, 0})->AddComponent<SphereCollider>()->radius = 0.5f;
    Box("Ahead", {0, 0, 5}, {2, 2, 1});
    RaycastHit hit;
    // The origin lies inside both the box, which reaches 1 each way, and the ball of radius 0.5.
    // Neither may report its far side as a hit.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GameObjectHit()->Name(), "Ahead");
}

TEST_F(RaycastTest, RaycastAllListsEveryHitNearestFirst) {
    // Made out of order, so a list in order of creation would fail the checks below.
    Box("C", {0, 0, 9}, {1, 1, 1});
    Box("A", {0, 0, 3}, {1, 1, 1});
    Box("B", {0, 0, 6}, {1, 1, 1}, Layers::IgnoreRaycast);
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::AllMask);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].GameObjectHit()->Name(), "A");
    EXPECT_EQ(hits[1].GameObjectHit()->Name(), "B");
    EXPECT_EQ(hits[2].GameObjectHit()->Name(), "C");
    // The default mask leaves out B, which is on the IgnoreRaycast layer.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).size(), 2u);
}

TEST_F(RaycastTest, MovedCollidersAreSeenAfterTheStep) {
    GameObject* box = Box("Box", {0, 0, 3}, {1, 1, 1});
    RaycastHit hit;
    // This cast takes the box in at its first position; the move that follows is then a change to
    // a known collider.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    box->GetTransform().SetPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);  // not yet synced
    Frames(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    box->GetComponent<BoxCollider>()->size = {1, 1, 3};
    // Syncing by hand picks up the new size without a frame. With a depth of 3 the near face is at
    // 8 - 1.5 = 6.5.
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
}

TEST_F(RaycastTest, DegenerateRaysFindNothing) {
    // The box lies straight ahead, so a miss must come from the ray itself: no direction, zero or
    // negative length, or a NaN component.
    Box("Box", {0, 0, 3}, {1, 1, 1});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 0.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, -1.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {std::nanf(""), 0, 1}));
}

}  // namespace
}  // namespace world_tests
