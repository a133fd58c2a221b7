/*
 * Tests that particle hits on an object reach its cleaning code, by spraying a box with a particle
 * system. The spray's object carries both the relay under test and a probe that records the hits,
 * so a test can compare what the relay did with what was delivered. Each test builds wall and
 * spray, runs one frame, then starts the particles and steps time until they have crossed the 4
 * units to the wall, which takes about 0.4 s at 10 units per second.
 */
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/world/BoxCollider.h"
#include "game/CleanableObject.h"
#include "game/ParticleCollision.h"
#include "tests/game/cleaning/CleaningFixture.h"
#include "tests/game/cleaning/StraightCleaning.h"

using namespace game;

namespace {

// Keeps a copy of every collision record the system hands out, in delivery order.
class RecordProbe : public engine::Component {
public:
    // Has to be set before the first hit, because the callback dereferences it.
    engine::ParticleSystem* system = nullptr;
    std::vector<std::pair<engine::GameObject*, glm::vec3>> points;
    void OnParticleCollision(engine::GameObject& other) override {
        // Room for one record per particle the system can hold. The call returns the number of
        // records, and the loop reads just those.
        std::vector<engine::ParticleCollisionEvent> buffer(static_cast<size_t>(system->maxParticles));
        int n = system->GetCollisionEvents(other, buffer);
        for (int i = 0; i < n; ++i) points.emplace_back(&other, buffer[static_cast<size_t>(i)].intersection);
    }
};

class ParticleCollisionTest : public cleaningtest::CleaningFixture {
protected:
    void SetUp() override { tasks = MakeTasks(); }

    // A spray from the origin along +Z with the relay and a record probe on its object.
    engine::ParticleSystem* MakeSpray(float angle, float rate) {
        auto* o = engine::GameObject::Create("Water");
        auto* ps = o->AddComponent<engine::ParticleSystem>();
        ps->shape.angle = angle;
        ps->shape.radius = 0.2f;
        ps->startSpeed = 10;
        ps->startLifetime = 5;
        ps->maxParticles = 200;
        // With a rate of 0 no particles come over time, so a test decides with Emit how many there
        // are.
        ps->emission.rateOverTime = rate;
        ps->collision.enabled = true;
        ps->collision.sendCollisionMessages = true;
        relay = o->AddComponent<ParticleCollision>();
        relay->particleSystem = ps;
        probe = o->AddComponent<RecordProbe>();
        probe->system = ps;
        return ps;
    }
    // A 2 x 2 x 2 box centred at (0, 0, 5), its front face at z = 4; cleanable unless told.
    engine::GameObject* MakeWall(bool cleanable, float minimumDirt = 0.0f) {
        auto* o = engine::GameObject::Create("Wall");
        o->GetTransform().SetPosition({0, 0, 5});
        o->GetTransform().SetLocalScale({2, 2, 2});
        o->AddComponent<engine::BoxCollider>();
        o->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Primitives::Box(16);
        // A wall that is not cleanable keeps its collider and mesh, so particles still hit it, but
        // it is not entered in the task's list.
        if (cleanable) {
            auto* c = o->AddComponent<CleanableObject>();
            c->maximumRange = 0;
            c->minimumDirt = minimumDirt;
            tasks.cleaning->cleanableObjects.push_back(c);
        }
        return o;
    }

    Tasks tasks;
    // relay and probe are null until MakeSpray sets them, and a second spray would replace them.
    ParticleCollision* relay = nullptr;
    RecordProbe* probe = nullptr;
};

TEST_F(ParticleCollisionTest, EveryRecordBrightensTheObjectItHitInOrder) {
    engine::GameObject* wall = MakeWall(true);
    auto* cleanable = wall->GetComponent<CleanableObject>();
    engine::ParticleSystem* ps = MakeSpray(8, 60);
    Frames(1);
    EXPECT_EQ(relay->collisionEvents.size(), 200u) << "one slot per particle the system can hold";
    std::vector<glm::vec4> plain = cleanable->vertexColors;

    ps->Play();
    Step(1.0);
    // At 60 particles per second and 0.4 s of flight about 36 can land within the second. Asking
    // for more than 20 keeps the comparison from passing on an almost empty list.
    ASSERT_GT(probe->points.size(), 20u);
    for (auto& [object, point] : probe->points) {
        ASSERT_EQ(object, wall);
        // Replays the hit on a temporary copy of the mesh, so the object's own mesh stays out of
        // it. The order of the hits counts, because the colours are compared for exact equality
        // afterwards.
        cleaningtest::StraightUpdateVertexColors(plain, *std::make_shared<engine::Mesh>(*cleanable->mesh),
                                                 wall->GetTransform(), point);
    }
    EXPECT_EQ(cleanable->vertexColors, plain);
    EXPECT_LT(cleanable->remainingDirt, 1.0f);
    EXPECT_EQ(cleanable->remainingDirt, cleanable->CalculateRemainingDirt()) << "summed once more after the records";
}

TEST_F(ParticleCollisionTest, AnObjectThatIsNotCleanableIsLeftAlone) {
    MakeWall(false);
    engine::ParticleSystem* ps = MakeSpray(8, 60);
    Frames(1);
    ps->Play();
    Step(0.5);
    EXPECT_FALSE(probe->points.empty()) << "the particles did hit it";
    for (const auto& line : log->Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(ParticleCollisionTest, AnObjectCleanedByTheFirstOfSeveralRecordsCountsOnce) {
    engine::GameObject* wall = MakeWall(true, 1.0f);  // any hit reaches the threshold
    MakeWall(true)->GetTransform().SetPosition({10, 0, 5});  // keeps the task open
    engine::ParticleSystem* ps = MakeSpray(0, 0);
    Frames(1);
    ps->Emit(5);  // one path: all five hit in the same step
    // Long enough for the flight. The first record cleans the object, yet all five are delivered,
    // and the other four must not raise doneCount again.
    Step(0.6);
    ASSERT_EQ(probe->points.size(), 5u);
    EXPECT_TRUE(wall->GetComponent<CleanableObject>()->isCleaned);
    EXPECT_EQ(tasks.cleaning->doneCount, 1);
}

TEST_F(ParticleCollisionTest, ARelayWithoutItsSystemSaysSoOnce) {
    MakeWall(true);
    engine::ParticleSystem* ps = MakeSpray(8, 60);
    // Cleared before the first frame, so the relay never runs a frame with its system set.
    relay->particleSystem = nullptr;
    Frames(1);
    ps->Play();
    Step(0.5);
    EXPECT_EQ(log->Count("ParticleCollision 'Water': no particle system set"), 1);
}

}  // namespace
