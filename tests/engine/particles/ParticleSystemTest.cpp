/*
 * Checks how ParticleSystem emits, ages, moves, stops and restarts its particles, and how scene
 * data and named operations reach it. Tests build a system through the fixture, which gives it a
 * 100 s lifetime and no emission, change the few fields under test, and advance the runtime by
 * whole frames of 1/60 s. Expected counts come from rate times game time, and positions from speed
 * times time. Where several cases share a scene, each destroys its system and runs a frame before
 * the next begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/world/Physics.h"
#include "tests/engine/particles/ParticleFixture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public particletest::ParticleFixture {};

// The expected count is rate * seconds, cut off at maxParticles: 7 per second for 2 s gives 14,
// while 100 per second for 1 s with a maximum of 25 gives 25.
struct EmissionCase {
    float rate;
    double seconds;
    int maxParticles;
    int expected;
};

TEST_F(ParticleSystemTest, EmitsTheRateTimesTheElapsedGameTimeUpToTheMaximum) {
    // Most rates do not give a whole particle per frame: 7 per second is about 0.117 a frame, so
    // the fraction must carry over between frames. At 1000 per second a frame owes about 16.7.
    const EmissionCase cases[] = {
        {10, 1.0, 1000, 10}, {60, 0.5, 1000, 30}, {7, 2.0, 1000, 14}, {0, 1.0, 1000, 0}, {100, 1.0, 25, 25},
        {1000, 0.25, 1000, 250},  // several births per frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " for " << c.seconds << " s, max " << c.maxParticles);
        ParticleSystem* ps = MakeSystem();
        ps->emission.rateOverTime = c.rate;
        ps->maxParticles = c.maxParticles;
        ps->Play();
        // No particle dies during these runs, as the fixture's lifetime is 100 s, so the live
        // count equals the number born.
        Step(c.seconds);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
        Destroy(&ps->GetGameObject());
        Frames(1);
    }
}

TEST_F(ParticleSystemTest, EmissionFollowsGameTimeNotRealTime) {
    ParticleSystem* ps = MakeSystem();
    ps->emission.rateOverTime = 10;
    ps->Play();
    runtime->timeScale = 0.5f;
    // Two real seconds at half speed are one game second, so a rate of 10 gives 10 particles, not
    // 20.
    Step(2.0);
    EXPECT_EQ(ps->ParticleCount(), 10);
    // The first was born 0.1 game seconds in, when the count reached one.
    float left = ps->Particles().front().remainingLifetime;
    EXPECT_NEAR(left, 100 - 0.9f, 1e-3);
    runtime->timeScale = 0;
    Step(1.0);
    EXPECT_EQ(ps->ParticleCount(), 10);
    // Compared exactly, not within a tolerance: with no game time passing, the value must not be
    // touched at all.
    EXPECT_EQ(ps->Particles().front().remainingLifetime, left) << "nothing ages at time scale 0";
}

TEST_F(ParticleSystemTest, ParticlesDieWhenTheirLifetimeRunsOut) {
    ParticleSystem* ps = MakeSystem();
    ps->startLifetime = 0.5f;
    // Emit works without Play; the particles still age with the frames that follow.
    ps->Emit(5);
    EXPECT_EQ(ps->ParticleCount(), 5);
    // The lifetime is exactly 30 frames. Checking at 29 and 31 avoids the frame where rounding
    // would decide whether the particle is still alive.
    Frames(29);  // 0.483 s
    EXPECT_EQ(ps->ParticleCount(), 5);
    EXPECT_NEAR(ps->Particles().front().remainingLifetime, 0.5f - 29.0f / 60, 1e-4);
    Frames(2);  // 0.517 s
    EXPECT_EQ(ps->ParticleCount(), 0);

    // A steady stream holds about rate x lifetime particles.
    ps->emission.rateOverTime = 40;
    ps->Play();
    Step(3.0);
    // 3 s is six lifetimes, so births and deaths have long balanced at 40 * 0.5 = 20. The
    // tolerance allows for a birth and a death falling on either side of a frame.
    EXPECT_NEAR(ps->ParticleCount(), 20, 1);
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndClearAlsoKillsTheLiveParticles) {
    ParticleSystem* ps = MakeSystem();
    ps->emission.rateOverTime = 20;
    ps->startSpeed = 1;
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    Step(0.5);
    ASSERT_EQ(ps->ParticleCount(), 10);

    ps->Stop();
    // After Stop the system no longer counts as playing even though ten particles are alive. A
    // system that runs out its duration differs: it plays on until it is empty.
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsEmitting());
    // Nothing dies here, so front() is the same particle before and after the step. At speed 1 it
    // moves 0.5 in half a second.
    float zBefore = ps->Particles().front().position.z;
    Step(0.5);
    EXPECT_EQ(ps->ParticleCount(), 10) << "no new particles";
    EXPECT_NEAR(ps->Particles().front().position.z, zBefore + 0.5f, 1e-3) << "the live ones keep moving";

    ps->Play();
    Step(0.5);
    EXPECT_EQ(ps->ParticleCount(), 20) << "playing again resumes emission";

    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->ParticleCount(), 0);
    // Steps on after the clear to show that emission has ended too, not just that the list was
    // emptied.
    Step(0.5);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ANonLoopingSystemEmitsForItsDurationAndStopsPlayingOnceEmpty) {
    ParticleSystem* ps = MakeSystem();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->startLifetime = 1;
    ps->emission.rateOverTime = 20;
    ps->Play();
    // Emission ends at 0.5 s with 20 * 0.5 = 10 births. At 0.75 s none of them has reached its
    // lifetime of 1 s, so the system is between the end of emission and the end of play.
    Step(0.75);
    EXPECT_EQ(ps->ParticleCount(), 10);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying()) << "still playing while particles live";
    // Brings the time to 1.75 s. The last particle was born by 0.5 s and so is gone by about 1.5
    // s.
    Step(1.0);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    Step(0.5);
    EXPECT_EQ(ps->ParticleCount(), 10) << "a finished system plays again from the start";
}

TEST_F(ParticleSystemTest, ParticlesLeaveAlongTheObjectsForwardAxisAndFallWithGravity) {
    ParticleSystem* ps = MakeSystem("Spray", {1, 2, 3});
    ps->GetTransform().SetEulerAngles({0, 90, 0});  // forward is now +X
    ps->startSpeed = 4;
    ps->Emit(1);
    // No frame has run yet, so the particle is still where it was born, at the object's own
    // position.
    EXPECT_NEAR(glm::length(ps->Particles()[0].position - glm::vec3(1, 2, 3)), 0, 1e-5);
    // 30 frames are 0.5 s, so at speed 4 the particle moves 2 units along X, from 1 to 3, while Y
    // and Z stay put.
    Frames(30);
    glm::vec3 p = ps->Particles()[0].position;
    EXPECT_NEAR(p.x, 1 + 4 * 0.5f, 1e-3);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-3);

    ps->Clear();
    ps->GetTransform().SetEulerAngles({0, 0, 0});
    // Without a starting speed, gravity alone accounts for the velocity and the path.
    ps->startSpeed = 0;
    ps->gravityModifier = 2;
    ps->Emit(1);
    Frames(60);
    glm::vec3 g = Physics::Gravity() * 2.0f;
    const Particle& q = ps->Particles()[0];
    EXPECT_NEAR(glm::length(q.velocity - g), 0, 1e-3) << "v = g t";
    // Moving in steps cannot match the formula exactly. Over 60 frames, updating the velocity
    // before the position gives 61/120 of g, and the other order 59/120, instead of 1/2. Both are
    // off by about 0.008 g, inside the 0.03 allowed.
    EXPECT_NEAR(glm::length(q.position - glm::vec3(1, 2, 3) - 0.5f * g), 0, 0.03f * glm::length(g))
        << "x = g t^2 / 2 within the step's error";
}

struct ShapeCase {
    ParticleSystemShapeType type;
    float angle, radius;
};

TEST_F(ParticleSystemTest, ShapesBoundWhereParticlesAreBornAndWhichWayTheyGo) {
    // Includes the degenerate shapes: a cone of angle and radius 0 is a single line, and a sphere
    // of radius 0 has no surface to point away from yet must still give a valid direction. The
    // angle plays no part in the sphere checks.
    const ShapeCase cases[] = {
        {ParticleSystemShapeType::Cone, 0, 0},
        {ParticleSystemShapeType::Cone, 15, 0.2f},
        {ParticleSystemShapeType::Cone, 60, 0},
        {ParticleSystemShapeType::Sphere, 0, 0.5f},
        {ParticleSystemShapeType::Sphere, 0, 0},
    };
    // Away from the world origin, so a birth position that ignored the object's position would
    // fail.
    const glm::vec3 origin{5, 1, -2};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.type) << " angle " << c.angle << " radius "
                                        << c.radius);
        ParticleSystem* ps = MakeSystem("Spray", origin);
        // With forward along +Y, dir.y is the cosine of the angle between a particle's path and
        // the axis.
        ps->GetTransform().SetEulerAngles({-90, 0, 0});  // forward is now +Y
        ps->shape.shapeType = c.type;
        ps->shape.angle = c.angle;
        ps->shape.radius = c.radius;
        ps->startSpeed = 3;
        ps->Emit(300);
        float widest = 0;
        for (const Particle& p : ps->Particles()) {
            glm::vec3 offset = p.position - origin;
            EXPECT_NEAR(glm::length(p.velocity), 3, 1e-4);
            glm::vec3 dir = glm::normalize(p.velocity);
            if (c.type == ParticleSystemShapeType::Cone) {
                EXPECT_NEAR(offset.y, 0, 1e-5) << "born on the base disc";
                EXPECT_LE(glm::length(offset), c.radius + 1e-5f);
                // Rounding can leave dir.y a hair above 1, where acos returns NaN; the clamp
                // prevents that.
                float off = glm::degrees(std::acos(std::clamp(dir.y, -1.0f, 1.0f)));
                EXPECT_LE(off, c.angle + 0.01f);
                widest = std::max(widest, off);
            } else {
                EXPECT_LE(glm::length(offset), c.radius + 1e-5f);
                // Close to the centre the offset is too short to give a dependable direction, and
                // normalising a zero vector gives NaN. With radius 0 this leaves only the speed
                // and spread checks.
                if (glm::length(offset) > 1e-3f) {
                    EXPECT_GT(glm::dot(glm::normalize(offset), dir), 0.9999f) << "outwards";
                }
                widest = std::max(widest, glm::degrees(std::acos(std::clamp(dir.y, -1.0f, 1.0f))));
            }
        }
        // The upper bounds above would also pass if every particle went straight ahead, so the
        // widest angle must come near the limit: at least 54 degrees for the 60 degree cone, and
        // almost straight back for a sphere.
        if (c.type == ParticleSystemShapeType::Sphere) EXPECT_GT(widest, 170) << "every way";
        else EXPECT_GE(widest, c.angle * 0.9f) << "the spread fills the cone";
        Destroy(&ps->GetGameObject());
        Frames(1);
    }
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticlesOnEveryFreshPlay) {
    auto make = [&](std::uint32_t seed) {
        ParticleSystem* ps = MakeSystem();
        ps->randomSeed = seed;
        ps->shape.angle = 30;
        ps->shape.radius = 0.5f;
        ps->emission.rateOverTime = 50;
        ps->Play();
        return ps;
    };
    auto positions = [](const ParticleSystem& ps) {
        std::vector<glm::vec3> out;
        for (const Particle& p : ps.Particles()) out.push_back(p.position);
        return out;
    };
    // All three sit at the same place with the same settings, so only the seed can make their
    // particles differ.
    ParticleSystem* a = make(7);
    ParticleSystem* b = make(7);
    ParticleSystem* c = make(8);
    Step(0.5);
    ASSERT_EQ(a->ParticleCount(), 25);
    std::vector<glm::vec3> first = positions(*a);
    // Exact float equality is intended: the same seed and the same steps must repeat the same
    // arithmetic.
    EXPECT_EQ(positions(*b), first);
    EXPECT_NE(positions(*c), first);

    // Clearing as well as stopping makes the next Play a fresh one, whose random sequence starts
    // over.
    a->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    a->Play();
    Step(0.5);
    EXPECT_EQ(positions(*a), first) << "a fresh Play starts the sequence over";
}

TEST_F(ParticleSystemTest, SceneDataSetsTheFieldsAndPlayOnAwakeStartsIt) {
    LoadSceneText(R"({"objects":[{"name":"Spray","position":[0,1,0],"components":[{"type":"ParticleSystem",
        "playOnAwake":true,"looping":true,"maxParticles":6,"startLifetime":2,"startSpeed":3,"startSize":0.1,
        "gravityModifier":0.5,"randomSeed":4,
        "emission":{"rateOverTime":20},
        "shape":{"shapeType":"Sphere","radius":0.25},
        "collision":{"enabled":true,"collidesWith":5,"sendCollisionMessages":true,"lifetimeLoss":0.5}}]}]})");
    auto* ps = FindObjectOfType<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->maxParticles, 6);
    EXPECT_FLOAT_EQ(ps->startSpeed, 3);
    EXPECT_FLOAT_EQ(ps->gravityModifier, 0.5f);
    EXPECT_EQ(ps->randomSeed, 4u);
    EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Sphere);
    EXPECT_FLOAT_EQ(ps->shape.radius, 0.25f);
    EXPECT_TRUE(ps->collision.enabled);
    // The mask is given as a plain number; 5 has bits 0 and 2 set.
    EXPECT_EQ(ps->collision.collidesWith, 5);
    EXPECT_FLOAT_EQ(ps->collision.lifetimeLoss, 0.5f);
    EXPECT_TRUE(ps->IsPlaying());
    Step(1.0);
    // A rate of 20 would give 20 particles in this second, but the maximum of 6 holds, and with a
    // lifetime of 2 s none has died yet.
    EXPECT_EQ(ps->ParticleCount(), 6);
    // Clamping messages begin with this text, so its absence means every value was taken as given.
    EXPECT_FALSE(log->ContainsPart("ParticleSystem on"));
}

// Each bad value is replaced by the nearest allowed one: -3 becomes 0, 120 degrees becomes 90 and
// a dampen of 2 becomes 1. The log line names the object, the field, the value given and the value
// used.
TEST_F(ParticleSystemTest, OutOfRangeSceneValuesAreClampedWithALogLine) {
    LoadSceneText(R"({"objects":[{"name":"Spray","components":[{"type":"ParticleSystem",
        "maxParticles":-3,"emission":{"rateOverTime":-1},"shape":{"angle":120},"collision":{"dampen":2}}]}]})");
    auto* ps = FindObjectOfType<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->maxParticles, 0);
    EXPECT_FLOAT_EQ(ps->emission.rateOverTime, 0);
    EXPECT_FLOAT_EQ(ps->shape.angle, 90);
    EXPECT_FLOAT_EQ(ps->collision.dampen, 1);
    EXPECT_TRUE(log->Contains("ParticleSystem on 'Spray': maxParticles -3 is below 0; using 0"));
    EXPECT_TRUE(log->Contains("ParticleSystem on 'Spray': shape.angle 120 is outside 0..90; using 90"));
    EXPECT_TRUE(log->Contains("ParticleSystem on 'Spray': emission.rateOverTime -1 is outside 0..3.40282e+38; using 0"));
    EXPECT_TRUE(log->Contains("ParticleSystem on 'Spray': collision.dampen 2 is outside 0..1; using 1"));
}

TEST_F(ParticleSystemTest, AnInactiveSystemNeitherStartsNorKeepsItsParticles) {
    ParticleSystem* ps = MakeSystem();
    ps->emission.rateOverTime = 20;
    ps->GetGameObject().SetActive(false);
    // Play on an inactive object has no effect, so it is called again once the object is active.
    ps->Play();
    EXPECT_FALSE(ps->IsPlaying());
    ps->GetGameObject().SetActive(true);
    ps->Play();
    Step(0.5);
    EXPECT_EQ(ps->ParticleCount(), 10);
    // Deactivating both stops the system and removes its particles, unlike a plain Stop, which
    // leaves them alive.
    ps->GetGameObject().SetActive(false);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);
    // Emit still adds particles while the object is inactive, but they are frozen: after half a
    // second the lifetime is exactly the 100 they started with.
    ps->Emit(3);
    Step(0.5);
    EXPECT_EQ(ps->ParticleCount(), 3);
    EXPECT_EQ(ps->Particles()[0].remainingLifetime, 100) << "an inactive system does not step";

    // Set long after the system was created, so the start that follows comes from the activation
    // itself.
    ps->playOnAwake = true;
    ps->GetGameObject().SetActive(true);
    EXPECT_TRUE(ps->IsPlaying()) << "playOnAwake plays on every activation";
}

TEST_F(ParticleSystemTest, BindableOperationsReachTheSystemByName) {
    ParticleSystem* ps = MakeSystem();
    ps->emission.rateOverTime = 20;
    const TypeInfo* type = ps->Type();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "ParticleSystem");
    // Operations are looked up by name and called on the object; empty braces pass no argument.
    type->FindOperation("Play")->Call(*ps, {});
    EXPECT_TRUE(ps->IsPlaying());
    type->FindOperation("Emit")->Call(*ps, OperationArg(4));
    // No frame has run since Play, so the rate has added nothing and the four come from Emit
    // alone.
    EXPECT_EQ(ps->ParticleCount(), 4);
    type->FindOperation("Stop")->Call(*ps, {});
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 4) << "Stop without an argument only stops emitting";
    type->FindOperation("Clear")->Call(*ps, {});
    EXPECT_EQ(ps->ParticleCount(), 0);
}

}  // namespace
