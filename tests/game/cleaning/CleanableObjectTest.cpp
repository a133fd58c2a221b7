/*
 * Hits cleanable surfaces at chosen world points and checks the vertex colours, the remaining dirt
 * and the count in the cleaning task. Black vertices are fully dirty and white ones clean, and the
 * dirt is the mean of one minus brightness over the vertices. MakeCleanable puts an object in the
 * task's list and runs a frame so that it starts dirty; UpdateVertexColors then brightens it until
 * the dirt reaches the minimum and the object counts as cleaned. Small meshes give dirt values
 * that can be worked out by hand, and the last tests compare long random runs with exact sums and
 * a plain reference version.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/render/Primitives.h"
#include "game/CleanableObject.h"
#include "tests/game/cleaning/CleaningFixture.h"
#include "tests/game/cleaning/StraightCleaning.h"

using namespace game;

namespace {

class CleanableObjectTest : public cleaningtest::CleaningFixture {
protected:
    // The tasks come first, because MakeCleanable adds each object to the cleaning handler's list.
    void SetUp() override { tasks = MakeTasks(); }

    // A cleanable object on `mesh`, counted by the cleaning task; started (dirty) on return.
    CleanableObject* MakeCleanable(std::shared_ptr<engine::Mesh> mesh, float maximumRange = 0.0f,
                                   float minimumDirt = 0.0f) {
        auto* o = engine::GameObject::Create("Surface");
        // Position, turn and scale all differ from the defaults, so code that mixes up local and
        // world space gives wrong distances.
        o->GetTransform().SetPosition({1, 2, 3});
        o->GetTransform().SetEulerAngles({0, 90, 0});
        o->GetTransform().SetLocalScale({2, 2, 2});
        o->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
        auto* c = o->AddComponent<CleanableObject>();
        // The range and the minimum are set before the frame below, in which the object starts and
        // draws its first colours.
        c->maximumRange = maximumRange;
        c->minimumDirt = minimumDirt;
        tasks.cleaning->cleanableObjects.push_back(c);
        Frames(1);
        return c;
    }
    // Two vertices: one at the local origin, one far away that no hit here reaches.
    static std::shared_ptr<engine::Mesh> TwoPoints() {
        auto m = std::make_shared<engine::Mesh>();
        m->SetVertices({{0, 0, 0}, {100, 0, 0}});
        return m;
    }

    Tasks tasks;
};

TEST_F(CleanableObjectTest, StartMakesItsOwnMeshCopyAndDirtiesIt) {
    auto shared = engine::Primitives::Plane(4, 4);
    CleanableObject* c = MakeCleanable(shared, 0.0f);
    EXPECT_NE(c->mesh, shared) << "the shared mesh is never written";
    // A plane of 4 by 4 cells has 5 x 5 = 25 vertices.
    EXPECT_EQ(c->vertexLength, 25);
    ASSERT_EQ(c->mesh->Colors().size(), 25u);
    for (const glm::vec4& col : c->mesh->Colors()) EXPECT_EQ(col, glm::vec4(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(c->remainingDirt, 1.0f);
    for (const glm::vec4& col : shared->Colors()) EXPECT_EQ(col, glm::vec4(1.0f)) << "shared mesh stays white";
}

// The expected bounds for a draw from 0 to maximumRange, and whether many of the draws end up cut
// off at white.
struct RangeCase {
    float maximumRange, low, high;
    bool someClamped;
};
class CleanableRangeTest : public CleanableObjectTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(CleanableRangeTest, StartingGreysLieInTheRangeClampedToWhite) {
    const RangeCase rc = GetParam();
    CleanableObject* c = MakeCleanable(engine::Primitives::Plane(40, 40), rc.maximumRange);
    int clamped = 0;
    float highest = 0;
    for (const glm::vec4& col : c->vertexColors) {
        EXPECT_GE(col.r, rc.low);
        EXPECT_LE(col.r, rc.high);
        EXPECT_EQ(col.g, col.r);
        EXPECT_EQ(col.b, col.r);
        EXPECT_EQ(col.a, 1.0f);
        // Adds 1 for a white vertex. The plane has 41 x 41 = 1681 vertices, so a range of 2 should
        // cut off about half of them.
        clamped += col.r == 1.0f;
        highest = std::max(highest, col.r);
    }
    // The limit is 100 and not 0, since a range of 1 may give a white vertex by chance.
    EXPECT_EQ(clamped > 100, rc.someClamped);
    EXPECT_GT(highest, rc.high * 0.9f) << "the draw spans the range";
    EXPECT_FLOAT_EQ(c->remainingDirt, c->CalculateRemainingDirt());
}

INSTANTIATE_TEST_SUITE_P(Ranges, CleanableRangeTest,
                         ::testing::Values(RangeCase{0.5f, 0.0f, 0.5f, false}, RangeCase{1.0f, 0.0f, 1.0f, false},
                                           RangeCase{2.0f, 0.0f, 1.0f, true}));

// Brightness is 0.2 / distance, capped at 1 up to 0.2 and dropping to 0 from 0.5 on. At 0.25 it is
// 0.2 / 0.25 = 0.8, while at 0.5 it is 0 and not 0.4.
struct DistanceCase {
    float distance, brightness;
};
class CleanableDistanceTest : public CleanableObjectTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(CleanableDistanceTest, AHitBrightensByDistanceInWorldSpace) {
    const DistanceCase dc = GetParam();
    CleanableObject* c = MakeCleanable(TwoPoints());
    // The vertex at the local origin sits at the object's world position.
    // Offsets along one axis keep the distance exact, so that 0.5 is 0.5.
    c->UpdateVertexColors(glm::vec3(1, 2, 3) + glm::vec3(dc.distance, 0, 0));
    EXPECT_NEAR(c->vertexColors[0].r, dc.brightness, 1e-5f);
    EXPECT_EQ(c->vertexColors[0].g, c->vertexColors[0].r);
    EXPECT_EQ(c->vertexColors[1], glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(c->mesh->Colors()[0], c->vertexColors[0]) << "the mesh shows the new colours";
    // The far vertex keeps its full dirt of 1. With a brightness of 0.8 the mean is (0.2 + 1) / 2
    // = 0.6, and it cannot fall below 0.5 here.
    EXPECT_NEAR(c->remainingDirt, (2.0f - dc.brightness) / 2.0f, 1e-6f);
    EXPECT_FALSE(c->isCleaned);
}

INSTANTIATE_TEST_SUITE_P(Distances, CleanableDistanceTest,
                         ::testing::Values(DistanceCase{0.0f, 1.0f}, DistanceCase{0.1f, 1.0f}, DistanceCase{0.2f, 1.0f},
                                           DistanceCase{0.25f, 0.8f}, DistanceCase{0.4f, 0.5f},
                                           DistanceCase{0.45f, 0.2f / 0.45f}, DistanceCase{0.5f, 0.0f},
                                           DistanceCase{0.7f, 0.0f}));

TEST_F(CleanableObjectTest, AHitNeverDarkensAVertex) {
    CleanableObject* c = MakeCleanable(TwoPoints());
    c->UpdateVertexColors({1, 2, 3.25f});  // 0.8
    c->UpdateVertexColors({1, 2, 3.4f});   // would be 0.5
    EXPECT_NEAR(c->vertexColors[0].r, 0.8f, 1e-6f);
    c->UpdateVertexColors({1, 2, 3.1f});  // white
    // At 0.3 away the hit alone would give about 0.67, but the vertex is already white and stays
    // so.
    c->UpdateVertexColors({1, 2, 3.3f});
    EXPECT_EQ(c->vertexColors[0].r, 1.0f);
}

TEST_F(CleanableObjectTest, ReachingTheThresholdCleansAndCountsOnceForGood) {
    CleanableObject* c = MakeCleanable(engine::Primitives::Plane(2, 2));  // 9 vertices, 1 world unit apart
    MakeCleanable(TwoPoints());  // keeps the task open
    // Every vertex hit within 0.2 units: only then is dirt 0 reached.
    std::vector<glm::vec3> world;
    for (const glm::vec3& v : c->mesh->Vertices()) world.push_back(c->GetTransform().TransformPoint(v));
    // Neighbours are 1 unit apart and a hit reaches less than 0.5, so each hit cleans just its own
    // vertex. The last one is left out, which leaves a dirt of 1/9.
    for (size_t i = 0; i + 1 < world.size(); ++i) c->UpdateVertexColors(world[i]);
    EXPECT_FALSE(c->isCleaned);
    EXPECT_GT(c->remainingDirt, 0.0f);
    // Still within 0.2 of the last vertex, so it turns fully white and the dirt becomes exactly 0,
    // the default minimum here.
    c->UpdateVertexColors(world.back() + glm::vec3(0.15f, 0, 0));
    EXPECT_TRUE(c->isCleaned);
    EXPECT_EQ(tasks.cleaning->doneCount, 1);
    EXPECT_EQ(c->remainingDirt, 0.0f);
    for (const glm::vec4& col : c->mesh->Colors()) EXPECT_EQ(col, glm::vec4(1.0f));
}

TEST_F(CleanableObjectTest, HitsOnACleanedObjectCountNothingMore) {
    // One clean vertex out of two leaves a dirt of 0.5, which is under the minimum of 0.6, so a
    // single hit is enough.
    CleanableObject* c = MakeCleanable(TwoPoints(), 0.0f, 0.6f);
    MakeCleanable(TwoPoints());
    c->UpdateVertexColors({1, 2, 3});
    ASSERT_TRUE(c->isCleaned);
    for (int i = 0; i < 3; ++i) c->UpdateVertexColors({1, 2, 3});
    EXPECT_EQ(tasks.cleaning->doneCount, 1);
}

TEST_F(CleanableObjectTest, WithoutALiveTaskSystemTheCountWaitsForTheNextHit) {
    CleanableObject* c = MakeCleanable(TwoPoints(), 0.0f, 0.6f);
    MakeCleanable(TwoPoints());
    tasks.system->GetGameObject().SetActive(false);
    c->UpdateVertexColors({1, 2, 3});
    // The object must not be marked as cleaned while nothing can count it, or the later hit would
    // be ignored and the task would stay one short.
    EXPECT_FALSE(c->isCleaned);
    EXPECT_TRUE(log->ContainsPart("no task system"));
    tasks.system->GetGameObject().SetActive(true);
    TaskSystemHandler::Instance = tasks.system;  // enabling again does not restore it by itself
    c->UpdateVertexColors({1, 2, 3});
    EXPECT_TRUE(c->isCleaned);
    EXPECT_EQ(tasks.cleaning->doneCount, 1);
}

TEST_F(CleanableObjectTest, TheMeshFilterIsTakenFromTheObjectWhenNoneIsSet) {
    auto* o = engine::GameObject::Create("Surface");
    o->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Primitives::Plane(1, 1);
    auto* c = o->AddComponent<CleanableObject>();
    Frames(1);
    EXPECT_EQ(c->vertexLength, 4);

    auto* bare = engine::GameObject::Create("Bare")->AddComponent<CleanableObject>();
    Frames(1);
    EXPECT_TRUE(log->ContainsPart("no mesh filter"));
    // An object without a mesh has no vertices to brighten; the hit must pass without a crash and
    // without marking it as cleaned.
    bare->UpdateVertexColors({0, 0, 0});
    EXPECT_FALSE(bare->isCleaned);
}

// After a hit the dirt is the exact mean of the vertices' dirt, kept from a running total of
// whole units, where the float sum in vertex order (CalculateRemainingDirt) drifts in its last
// bits: the two agree to float rounding, and the exact one never depends on the vertex order.
TEST_F(CleanableObjectTest, TheDirtAfterAHitIsTheExactMeanOfTheVertices) {
    CleanableObject* c = MakeCleanable(engine::Primitives::Plane(60, 40), 0.8f);
    MakeCleanable(TwoPoints());
    engine::Transform& t = c->GetTransform();
    // Scaled after the object has started, so the hits have to follow the current transform and
    // not the one from the start.
    t.SetLocalScale({6, 6, 6});
    std::mt19937 rng(11);
    // The plane reaches 0.5 from its middle in local units, so some of the hits land beyond its
    // edge.
    std::uniform_real_distribution<float> u(-0.6f, 0.6f);
    int differs = 0;
    for (int hit = 0; hit < 200; ++hit) {
        c->UpdateVertexColors(t.TransformPoint({u(rng), 0, u(rng)}));
        double sum = 0;
        // Each term is a multiple of 2^-24 and at most 1, so the sum over 2501 vertices fits a
        // double without rounding. That is why the dirt can be compared for equality.
        for (const glm::vec4& col : c->vertexColors) sum += static_cast<double>(1.0f - col.r);
        ASSERT_EQ(c->remainingDirt, static_cast<float>(sum / c->vertexLength)) << "hit " << hit;
        const float inOrder = c->CalculateRemainingDirt();
        ASSERT_NEAR(inOrder, c->remainingDirt, 1e-5f * c->remainingDirt) << "hit " << hit;
        // Counted to prove that the test can tell the two sums apart; if they never differed, the
        // exact comparison above would show little.
        if (inOrder != c->remainingDirt) ++differs;
    }
    EXPECT_GT(differs, 0) << "the float sum does drift on a mesh of this size";
}

// The fast form against the plain one: same colours bit for bit, same dirt within 1e-5, while
// the object moves and its mesh changes between hits.
TEST_F(CleanableObjectTest, TheFastHitAgreesWithThePlainOneOnRandomHits) {
    CleanableObject* c = MakeCleanable(engine::Primitives::Plane(60, 40), 0.8f);
    MakeCleanable(TwoPoints());
    engine::Transform& t = c->GetTransform();
    t.SetLocalScale({6, 6, 6});  // 2501 vertices over 6 x 6 units: the hits leave some dirt
    // The reference starts from the same random colours and is carried along from hit to hit, so
    // one wrong vertex shows up in the comparison for that hit.
    std::vector<glm::vec4> plain = c->vertexColors;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-0.6f, 0.6f);
    for (int hit = 0; hit < 600; ++hit) {
        // Moves the object at hits 75, 225, 375 and 525. These changes come before the hit of the
        // same round, so anything remembered from the old pose or mesh would give wrong colours at
        // once.
        if (hit % 150 == 75) t.SetPosition(t.Position() + glm::vec3(0.3f, -0.1f, 0.2f));
        if (hit == 300) t.SetEulerAngles({10, 30, 5});
        if (hit == 450) {
            std::vector<glm::vec3> v = c->mesh->Vertices();
            for (auto& p : v) p.y += 0.05f * std::sin(p.x * 7.0f);
            c->mesh->SetVertices(std::move(v));
        }
        // The height varies by up to 0.06 local units, or 0.36 in the world, so hits off the
        // surface are covered while the surface can still be within reach.
        glm::vec3 local(u(rng), u(rng) * 0.1f, u(rng));
        glm::vec3 p = t.TransformPoint(local);
        // The reference works on a copy of the mesh, so whatever it writes there cannot reach the
        // object under test, which takes the same hit afterwards.
        float expected = cleaningtest::StraightUpdateVertexColors(plain, *std::make_shared<engine::Mesh>(*c->mesh), t, p);
        c->UpdateVertexColors(p);
        ASSERT_EQ(c->vertexColors, plain) << "hit " << hit;
        ASSERT_NEAR(c->remainingDirt, expected, 1e-5f * expected) << "hit " << hit;
    }
    EXPECT_EQ(c->mesh->Colors(), c->vertexColors);
    EXPECT_LT(c->remainingDirt, 0.5f) << "the hits did wash";
    // The minimum is 0 here, so the object stays open as long as any dirt is left, and all 600
    // hits are compared on an uncleaned object.
    EXPECT_FALSE(c->isCleaned);
}

}  // namespace
