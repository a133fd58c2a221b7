/*
 * Fires particles at box colliders and checks the collision records, the OnParticleCollision calls
 * and what becomes of the particles. A probe component on the system's object receives the calls
 * and copies the records out during each one, because the next step clears them. Tests build boxes
 * and a spray, advance the runtime by frames or seconds, then compare the probe's lists with
 * positions worked out from speed and geometry. Steps are 1/60 s, so a particle at speed 10 covers
 * about 0.167 units in each.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/world/BoxCollider.h"
#include "engine/world/Physics.h"
#include "tests/engine/particles/ParticleFixture.h"

using namespace engine;

namespace {

// Reads the records of each collision moment the way a relay on the system's object does.
class CollisionProbe : public Component {
public:
    // Left null, the probe only counts calls, which is enough for the extra probes that check who
    // is told.
    ParticleSystem* system = nullptr;
    std::vector<std::pair<std::uint64_t, GameObject*>> calls;  // frame, hit object
    // Grows over all calls and all hit objects, so a test can look at a whole run at once.
    std::vector<ParticleCollisionEvent> received;
    bool throws = false;

    void OnParticleCollision(GameObject& other) override {
        calls.emplace_back(Runtime::Current().frameCount, &other);
        if (!system) return;
        // One slot for each particle that may be alive, so a step in which every particle hits
        // still fits. Only the first n entries are filled, and only those are copied.
        std::vector<ParticleCollisionEvent> buffer(static_cast<size_t>(system->maxParticles));
        int n = system->GetCollisionEvents(other, buffer);
        received.insert(received.end(), buffer.begin(), buffer.begin() + n);
        // Throws last, after the call and its records are stored, so a throwing probe still shows
        // that it was reached.
        if (throws) throw std::runtime_error("boom");
    }
};

class ParticleCollisionTest : public particletest::ParticleFixture {
protected:
    // A solid box around `center`, size 2 unless told.
    BoxCollider* MakeBox(const std::string& name, glm::vec3 center, glm::vec3 size = {2, 2, 2}) {
        auto* object = GameObject::Create(name);
        object->GetTransform().SetPosition(center);
        auto* box = object->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    // A spray along +Z from the origin that collides and reports, with a probe on its object.
    ParticleSystem* MakeSpray(float angle, float radius, float rate) {
        // MakeSystem gives a lifetime of 100 and no emission; the values below replace them. At 5
        // s of life no particle dies of age within the runs here, so a missing particle means a
        // collision.
        ParticleSystem* ps = MakeSystem();
        ps->shape.angle = angle;
        ps->shape.radius = radius;
        ps->startSpeed = 10;
        ps->startLifetime = 5;
        ps->emission.rateOverTime = rate;
        ps->collision.enabled = true;
        ps->collision.sendCollisionMessages = true;
        // Each call points probe at the newest system, so tests that build one per case read only
        // that case's calls.
        probe = ps->GetGameObject().AddComponent<CollisionProbe>();
        probe->system = ps;
        return ps;
    }
    CollisionProbe* probe = nullptr;
};

TEST_F(ParticleCollisionTest, ParticlesFiredAtABoxReportPointsOnItsSurfaceAndDie) {
    BoxCollider* box = MakeBox("Box", {0, 0, 5});  // front face at z = 4
    // Wide enough to spread, narrow enough not to miss: at z = 4 the cone reaches 0.3 + 4 *
    // tan(8°), about 0.86, inside the face's half width of 1.
    ParticleSystem* ps = MakeSpray(8, 0.3f, 60);
    ps->Play();
    Step(1.0);

    ASSERT_FALSE(probe->received.empty());
    EXPECT_EQ(static_cast<int>(probe->received.size()) + ps->ParticleCount(), 60)
        << "every particle either hit once and died, or is still in flight";
    for (const ParticleCollisionEvent& e : probe->received) {
        EXPECT_NEAR(e.intersection.z, 4, 1e-3);
        EXPECT_LE(std::abs(e.intersection.x), 1.0f);
        EXPECT_LE(std::abs(e.intersection.y), 1.0f);
        EXPECT_NEAR(glm::length(e.normal - glm::vec3(0, 0, -1)), 0, 1e-3);
        EXPECT_NEAR(glm::length(e.velocity), 10, 1e-3);
        // The steepest particle leaves at 8 degrees, so its forward speed is still 10 * cos(8°),
        // about 9.9.
        EXPECT_GT(e.velocity.z, 9.5f);
        EXPECT_EQ(e.collider.Get(), box);
    }
    for (const Particle& p : ps->Particles()) EXPECT_LT(p.position.z, 4);
    std::set<std::uint64_t> frames;
    // With a single box there may be only one call in a frame, so a frame number that is already
    // in the set means a duplicate.
    for (auto& [frame, other] : probe->calls) {
        EXPECT_EQ(other, &box->GetGameObject());
        EXPECT_TRUE(frames.insert(frame).second) << "one moment per hit object per step";
    }
}

TEST_F(ParticleCollisionTest, NothingIsReportedForADisabledTriggerOrMaskedOutCollider) {
    enum class Off { Disabled, Trigger, MaskedOut, InactiveObject };
    for (Off how : {Off::Disabled, Off::Trigger, Off::MaskedOut, Off::InactiveObject}) {
        SCOPED_TRACE(static_cast<int>(how));
        BoxCollider* box = MakeBox("Box", {0, 0, 5});
        // With no angle and no radius the particles run straight along Z through the middle of the
        // box, so each of them would hit if the collider counted.
        ParticleSystem* ps = MakeSpray(0, 0, 30);
        switch (how) {
            case Off::Disabled: box->SetEnabled(false); break;
            case Off::Trigger: box->isTrigger = true; break;
            case Off::MaskedOut:
                // The mask keeps every layer except 9, the one the box has just been moved to.
                box->GetGameObject().SetLayer(9);
                ps->collision.collidesWith = Layers::AllMask & ~Layers::Bit(9);
                break;
            case Off::InactiveObject: box->GetGameObject().SetActive(false); break;
        }
        ps->Play();
        Step(1.0);
        EXPECT_TRUE(probe->calls.empty());
        EXPECT_EQ(ps->GetCollisionEvents(box->GetGameObject(), probe->received), 0);
        EXPECT_EQ(ps->ParticleCount(), 30) << "none died";
        // The oldest particle flies for nearly the whole second, close to 10 units, well beyond
        // the box's back face at z = 6.
        EXPECT_GT(ps->Particles().front().position.z, 6) << "they went through";
        // Removes this case's box and system and runs a frame, so they take no part in the next
        // case.
        Destroy(&box->GetGameObject());
        Destroy(&ps->GetGameObject());
        Frames(1);
    }
}

TEST_F(ParticleCollisionTest, TheMomentReachesTheSystemsOwnObjectOncePerHitObjectPerStep) {
    BoxCollider* left = MakeBox("Left", {-1.5f, 0, 5});
    BoxCollider* right = MakeBox("Right", {1.5f, 0, 5});
    // The boxes span x from -2.5 to -0.5 and from 0.5 to 2.5. A start radius of 2 covers both, and
    // 600 per second means 10 births a step, so hits on both in one step are common.
    ParticleSystem* ps = MakeSpray(10, 2, 600);
    // These probes differ only in where they sit: the same object, the same object but disabled, a
    // hit box, and a child of the system.
    auto* second = ps->GetGameObject().AddComponent<CollisionProbe>();
    auto* disabled = ps->GetGameObject().AddComponent<CollisionProbe>();
    disabled->SetEnabled(false);
    auto* onTarget = left->GetGameObject().AddComponent<CollisionProbe>();
    auto* child = GameObject::Create("Child", &ps->GetTransform())->AddComponent<CollisionProbe>();
    ps->Play();
    Step(1.0);

    std::map<std::uint64_t, std::set<GameObject*>> perFrame;
    for (auto& [frame, other] : probe->calls)
        EXPECT_TRUE(perFrame[frame].insert(other).second) << "frame " << frame << " " << other->Name();
    int both = 0;
    // Each comparison adds 1 or 0, so this counts the frames in which both boxes were reported.
    for (auto& [frame, objects] : perFrame) both += objects.size() == 2;
    EXPECT_GT(both, 10) << "both boxes are hit in the same steps";
    for (const ParticleCollisionEvent& e : probe->received) {
        GameObject& hit = e.collider->GetGameObject();
        EXPECT_TRUE(&hit == &left->GetGameObject() || &hit == &right->GetGameObject());
        // The gap between the boxes contains x = 0, so the sign of x alone tells which box a point
        // belongs to; both sides of the comparison must agree.
        EXPECT_EQ(e.intersection.x < 0, &hit == &left->GetGameObject()) << "records are kept per hit object";
    }
    EXPECT_EQ(second->calls, probe->calls) << "every enabled component of the object";
    EXPECT_TRUE(disabled->calls.empty());
    EXPECT_TRUE(onTarget->calls.empty()) << "the hit object is not told";
    EXPECT_TRUE(child->calls.empty()) << "only the system's own object";
}

TEST_F(ParticleCollisionTest, RecordsStayReadableUntilTheNextStepAndFillAtMostTheBuffer) {
    BoxCollider* box = MakeBox("Box", {0, 0, 0.5f}, {2, 2, 0.2f});  // front face at z = 0.4
    ParticleSystem* ps = MakeSpray(0, 0, 0);
    GameObject& target = box->GetGameObject();
    ps->Emit(5);  // five particles on one path hit in the same step
    // Three steps cover 0.5 units and two only 0.33, so the face at 0.4 is reached in the third.
    // The run ends on the very step of the hit, while its records are still held.
    Frames(3);
    ASSERT_EQ(ps->ParticleCount(), 0);
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(probe->received.size(), 5u);
    EXPECT_EQ(ps->GetSafeCollisionEventSize(), 5);
    EXPECT_EQ(ps->CollidedObjects(), std::vector<GameObject*>{&target});
    // One buffer smaller and one larger than the five records, to show that the count returned is
    // the smaller of the two sizes.
    std::vector<ParticleCollisionEvent> small(2), large(10);
    EXPECT_EQ(ps->GetCollisionEvents(target, small), 2);
    EXPECT_EQ(small.size(), 2u) << "the buffer is not resized";
    EXPECT_EQ(ps->GetCollisionEvents(target, large), 5) << "still there after the step's moments";
    Frames(1);
    EXPECT_EQ(ps->GetCollisionEvents(target, large), 0) << "cleared by the next step";
    EXPECT_EQ(ps->GetSafeCollisionEventSize(), 0);

    ps->collision.sendCollisionMessages = false;
    ps->Emit(1);
    Frames(3);
    EXPECT_EQ(ps->ParticleCount(), 0) << "particles still collide";
    EXPECT_EQ(probe->calls.size(), 1u) << "but nothing is recorded or sent";
}

// The expected speeds follow 10 * bounce * (1 - dampen): bounce 1 with dampen 0.5 gives 5, and so
// does bounce 0.5 without dampening.
struct BounceCase {
    float bounce, dampen, lifetimeLoss;
    float expectedUp;  // vertical speed after the bounce, for 10 down
};

TEST_F(ParticleCollisionTest, LifetimeLossBelowOneBouncesOffTheSurface) {
    const BounceCase cases[] = {{1, 0, 0, 10}, {0.5f, 0, 0.1f, 5}, {1, 0.5f, 0, 5}, {0, 0, 0, 0}};
    MakeBox("Floor", {0, -1, 0}, {20, 1, 20});  // top at y = -0.5
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bounce " << c.bounce << " dampen " << c.dampen);
        ParticleSystem* ps = MakeSpray(0, 0, 0);
        ps->GetTransform().SetEulerAngles({90, 0, 0});  // forward is now -Y
        ps->GetTransform().SetPosition({0, 0.05f, 0});  // 0.55 above the floor
        ps->collision.bounce = c.bounce;
        ps->collision.dampen = c.dampen;
        ps->collision.lifetimeLoss = c.lifetimeLoss;
        ps->Emit(1);
        // Three steps travel 0.5 units, just short of the 0.55 to the floor, so the bounce falls
        // in the fourth.
        Frames(4);  // 0.67 units of travel: through the floor's top once
        ASSERT_EQ(ps->ParticleCount(), 1);
        const Particle& p = ps->Particles()[0];
        EXPECT_NEAR(p.velocity.y, c.expectedUp, 1e-3);
        EXPECT_GE(p.position.y, -0.5f);
        // The loss is a share of the starting lifetime, not of what is left. For 0.1 that is 5 -
        // 0.067 - 0.5, about 4.433.
        EXPECT_NEAR(p.remainingLifetime, 5 - 4.0f / 60 - c.lifetimeLoss * 5, 1e-3);
        ASSERT_EQ(probe->received.size(), 1u);
        EXPECT_NEAR(probe->received[0].intersection.y, -0.5f, 1e-3);
        EXPECT_NEAR(probe->received[0].velocity.y, -10, 1e-3) << "the velocity on impact";
        Destroy(&ps->GetGameObject());
        Frames(1);
    }
}

TEST_F(ParticleCollisionTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    MakeBox("Box", {0, 0, 0.5f}, {2, 2, 0.2f});
    ParticleSystem* ps = MakeSpray(0, 0, 0);
    probe->throws = true;
    // Sits on the same object as the throwing probe, so its single call shows that the exception
    // did not cut the round short.
    auto* after = ps->GetGameObject().AddComponent<CollisionProbe>();
    ps->Emit(1);
    Frames(3);
    EXPECT_TRUE(log->ContainsPart(".OnParticleCollision on 'Spray': boom"));
    EXPECT_EQ(after->calls.size(), 1u);
}

}  // namespace
