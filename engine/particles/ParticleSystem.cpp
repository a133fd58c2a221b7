/*
 * Simulates the particles of one emitter. Each Step first ages and moves the live particles
 * through Advance, then spawns those the emission rate owes and advances them for the rest of the
 * step; ray hits from both passes are filed under the object that was hit. Those records stay
 * until the next Step or OnDisable, and SendCollisionMessages and the query methods read them in
 * between. Play and Stop only set up the flags and counters that the next Step acts on, apart from
 * the clearing Stop can ask for.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <glm/gtc/constants.hpp>
#include <optional>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSimulation.h"
#include "engine/world/Collider.h"
#include "engine/world/Physics.h"

namespace engine {
namespace {

// A bounced particle restarts this far off the surface, so that its next ray does not start inside.
constexpr float kSkin = 1e-4f;

std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("collision", &ParticleSystem::collision)
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop)
        .Op("Clear", &ParticleSystem::Clear)
        .Op("Emit", &ParticleSystem::Emit);
}

// Validate runs only here; values written to the fields later reach the step as they are, except
// those that Spawn and Advance clamp again.
void ParticleSystem::Awake() {
    Validate();
    rng.seed(randomSeed);
}

void ParticleSystem::OnEnable() {
    Runtime::Current().System<ParticleSimulation>().Add(*this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    ClearRecords();
    if (Runtime::HasCurrent())
        if (auto* sim = Runtime::Current().FindSystem<ParticleSimulation>()) sim->Remove(*this);
}

// Scene values out of range are clamped with a log line; the step relies on these ranges.
void ParticleSystem::Validate() {
    // The test is written so that NaN fails it. NaN then becomes lo, because std::clamp would hand
    // it back unchanged: an angle of 120 becomes 90, a NaN dampen becomes 0.
    auto check = [&](const char* field, float& v, float lo, float hi) {
        if (v >= lo && v <= hi) return;
        float fixed = std::isnan(v) ? lo : std::clamp(v, lo, hi);
        Log::Warning("ParticleSystem on '" + Name() + "': " + field + " " + Number(v) + " is outside " + Number(lo) +
                     ".." + Number(hi) + "; using " + Number(fixed));
        v = fixed;
    };
    check("duration", duration, 0, FLT_MAX);
    check("startLifetime", startLifetime, 0, FLT_MAX);
    check("startSpeed", startSpeed, -FLT_MAX, FLT_MAX);
    check("startSize", startSize, 0, FLT_MAX);
    check("gravityModifier", gravityModifier, -FLT_MAX, FLT_MAX);
    check("emission.rateOverTime", emission.rateOverTime, 0, FLT_MAX);
    check("shape.angle", shape.angle, 0, 90);
    check("shape.radius", shape.radius, 0, FLT_MAX);
    check("collision.dampen", collision.dampen, 0, 1);
    check("collision.bounce", collision.bounce, 0, FLT_MAX);
    check("collision.lifetimeLoss", collision.lifetimeLoss, 0, 1);
    if (maxParticles < 0) {
        Log::Warning("ParticleSystem on '" + Name() + "': maxParticles " + std::to_string(maxParticles) +
                     " is below 0; using 0");
        maxParticles = 0;
    }
}

// Reseeds only when no particle is left; with survivors the random sequence runs on. A non-looping
// system that has finished emitting still counts as playing until its last particle dies, so Play
// does nothing until then.
void ParticleSystem::Play() {
    if (playing || !IsActiveAndEnabled()) return;
    if (particles.empty()) rng.seed(randomSeed);
    playing = emitting = true;
    playTime = 0;
    emitAccumulator = 0;
}

// Particles already born keep moving in later steps unless the behavior clears them; the fraction
// of a particle still owed is dropped.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    playing = emitting = false;
    emitAccumulator = 0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() { particles.clear(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && ParticleCount() < maxParticles; ++i) {
        Particle p;
        Spawn(p);
        particles.push_back(p);
    }
}

// Keeps the top 24 bits of the draw, which a float holds exactly, so the result stays below 1: the
// largest is 16777215 / 16777216.
float ParticleSystem::Random01() { return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f); }

void ParticleSystem::Spawn(Particle& p) {
    glm::vec3 local{0};
    glm::vec3 dir{0, 0, 1};
    float radius = std::max(shape.radius, 0.0f);
    if (shape.shapeType == ParticleSystemShapeType::Sphere) {
        // A uniform height plus a uniform angle around the axis spreads directions evenly over the
        // sphere.
        float z = 2 * Random01() - 1;
        float phi = glm::two_pi<float>() * Random01();
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(phi), r * std::sin(phi), z};
        // The cube root fills the volume evenly instead of crowding the centre: a draw of 0.125
        // lands at half the radius.
        local = dir * (radius * std::cbrt(Random01()));
    } else {
        // A point of the base disc leaves tilted outwards in proportion to its distance from
        // the axis, as if from the apex of a cone behind the disc.
        float u = std::sqrt(Random01());
        float phi = glm::two_pi<float>() * Random01();
        // The square root in u spreads births evenly over the disc: a draw of 0.25 gives u = 0.5,
        // which at an angle of 25 leaves tilted by 12.5 degrees.
        float tilt = u * glm::radians(std::clamp(shape.angle, 0.0f, 90.0f));
        local = {radius * u * std::cos(phi), radius * u * std::sin(phi), 0};
        dir = {std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt)};
    }
    Transform& t = GetTransform();
    p.position = t.TransformPoint(local);
    // Only the rotation is applied to the direction, so the speed is exactly startSpeed; a
    // negative one fires backwards.
    p.velocity = glm::normalize(t.Rotation() * dir) * startSpeed;
    p.remainingLifetime = p.startLifetime = startLifetime;
    p.startSize = startSize;
}

// Ageing comes first, so a particle whose life ends within t dies without moving or hitting
// anything. Gravity changes the velocity before the move: from rest, with gravity -10 and t = 0.1,
// the velocity becomes -1 and the move -0.1. While collision is enabled, rays must not be null.
bool ParticleSystem::Advance(Particle& p, float t, const glm::vec3& gravity, RayBatch* rays) {
    p.remainingLifetime -= t;
    if (p.remainingLifetime <= 0) return false;
    p.velocity += gravity * t;
    glm::vec3 next = p.position + p.velocity * t;
    if (!collision.enabled) {
        p.position = next;
        return true;
    }
    glm::vec3 path = next - p.position;
    float length = glm::length(path);
    RaycastHit hit;
    // A particle that does not move has no direction to cast along, and dividing by its zero
    // length would give NaN.
    if (!(length > 0) ||
        !rays->Raycast(p.position, path / length, hit, length, collision.collidesWith, QueryTriggerInteraction::Ignore)) {
        p.position = next;
        return true;
    }
    // Recorded before the lifetime loss, so a hit that kills the particle is reported too, with
    // the velocity from before the bounce.
    if (collision.sendCollisionMessages)
        if (GameObject* other = hit.GameObjectHit())
            Record(*other, {hit.point, hit.normal, p.velocity, Ref<Collider>(hit.collider)});
    float loss = std::clamp(collision.lifetimeLoss, 0.0f, 1.0f);
    if (loss >= 1) return false;
    p.remainingLifetime -= loss * p.startLifetime;
    if (p.remainingLifetime <= 0) return false;
    // The part along the normal is reversed and scaled by bounce, then dampen slows the whole.
    // Velocity (3, -4, 0) on a floor with bounce 0.5 and dampen 0.1 becomes (3, 2, 0) and then
    // (2.7, 1.8, 0).
    glm::vec3 along = glm::dot(p.velocity, hit.normal) * hit.normal;
    p.velocity = (p.velocity - along - along * collision.bounce) * (1 - std::clamp(collision.dampen, 0.0f, 1.0f));
    // Whatever path was left beyond the hit is not travelled, so a particle bounces at most once
    // per call.
    p.position = hit.point + hit.normal * kSkin;
    return true;
}

void ParticleSystem::Step(float dt, RayBatch* rays) {
    if (!(dt > 0)) return;
    ClearRecords();
    glm::vec3 gravity = gravityModifier != 0 ? Physics::Gravity() * gravityModifier : glm::vec3(0);
    std::optional<RayBatch> own;
    if (collision.enabled && !rays) rays = &own.emplace();

    // Survivors slide down over the dead in their old order. The resize comes before the births,
    // so room freed in this step can be filled in it.
    size_t kept = 0;
    const size_t count = particles.size();
    Particle* all = particles.data();
    for (size_t i = 0; i < count; ++i) {
        Particle p = all[i];
        if (Advance(p, dt, gravity, rays)) all[kept++] = p;
    }
    particles.resize(kept);

    if (emitting) {
        // The part of dt in which emission is still due, taken before playTime moves on: with
        // duration 5 and playTime 4.75, a step of 0.5 emits for 0.25.
        double window = looping ? dt : std::clamp(static_cast<double>(duration) - playTime, 0.0, static_cast<double>(dt));
        playTime += dt;
        double rate = emission.rateOverTime;
        if (emission.enabled && rate > 0 && std::isfinite(rate) && window > 0) {
            // Needed to place each birth in time. At rate 10 with 0.5 owed before and a window of
            // 0.25, the accumulator reaches 3 and the births fall at 0.05, 0.15 and 0.25 seconds.
            double before = emitAccumulator;
            emitAccumulator += rate * window;
            // The small margin keeps a whole count from being lost to rounding of the frame times.
            double owed = std::floor(emitAccumulator + 1e-6);
            // The full debt is taken off even when there is no room for it, so dropped births are
            // not made up later.
            emitAccumulator -= owed;
            double room = std::max(0, maxParticles - ParticleCount());
            // The minimum is taken in double, so a huge debt cannot overflow the int.
            int births = static_cast<int>(std::min(owed, room));
            for (int m = 1; m <= births; ++m) {
                // Born part-way through the step, where the accumulator crossed m, and moved for the rest.
                double bornAt = std::clamp((m - before) / rate, 0.0, window);
                Particle p;
                Spawn(p);
                // A newborn that dies within the rest of the step is never stored, though its hit
                // may have been recorded.
                if (Advance(p, static_cast<float>(dt - bornAt), gravity, rays)) particles.push_back(p);
            }
        }
        if (!looping && playTime >= duration) emitting = false;
    }
    if (playing && !emitting && particles.empty()) playing = false;
}

size_t ParticleSystem::FindGroup(const GameObject* other) const {
    // The bound matters after ClearRecords, when lastGroup is 0 but no group is in use.
    if (lastGroup < groupCount && groups[lastGroup].key == other) return lastGroup;
    for (size_t g = 0; g < groupCount; ++g)
        if (groups[g].key == other) return g;
    return groupCount;
}

void ParticleSystem::Record(GameObject& other, const ParticleCollisionEvent& event) {
    size_t g = FindGroup(&other);
    if (g == groupCount) {
        // Slots past groupCount are reused first; their event vectors are empty but still have
        // their memory.
        if (groupCount == groups.size()) groups.emplace_back();
        groups[g].key = &other;
        groups[g].object = Ref<GameObject>(&other);
        ++groupCount;
    }
    lastGroup = g;
    groups[g].events.push_back(event);
}

void ParticleSystem::ClearRecords() {
    for (size_t g = 0; g < groupCount; ++g) {
        groups[g].events.clear();
        groups[g].object.Reset();
        groups[g].key = nullptr;
    }
    groupCount = 0;
    lastGroup = 0;
}

int ParticleSystem::GetCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const {
    size_t g = FindGroup(&other);
    // An address can be reused after its object is destroyed, so a matching key alone does not
    // prove that this is the object that was hit.
    if (g == groupCount || groups[g].object.Get() != &other) return 0;
    const auto& events = groups[g].events;
    size_t n = std::min(events.size(), out.size());
    std::copy_n(events.begin(), n, out.begin());
    return static_cast<int>(n);
}

int ParticleSystem::GetSafeCollisionEventSize() const {
    size_t most = 0;
    for (size_t g = 0; g < groupCount; ++g) most = std::max(most, groups[g].events.size());
    return static_cast<int>(most);
}

std::vector<GameObject*> ParticleSystem::CollidedObjects() const {
    std::vector<GameObject*> out;
    for (size_t g = 0; g < groupCount; ++g)
        if (GameObject* o = groups[g].object.Get()) out.push_back(o);
    return out;
}

// Handlers may disable this system, which sets groupCount to 0, so the loop goes by index and
// tests the live count again each time.
void ParticleSystem::SendCollisionMessages() {
    size_t count = groupCount;
    for (size_t g = 0; g < count && g < groupCount; ++g) {
        GameObject* other = groups[g].object.Get();
        if (!other || !IsAlive(this)) continue;
        // Works on a copy of the component list, since a handler may add or remove components.
        // Each one is checked just before its call because an earlier handler may have destroyed
        // it.
        receivers.clear();
        for (auto& c : GetGameObject().Components()) receivers.push_back(c.get());
        for (Component* c : receivers) {
            if (!IsAlive(c) || c->IsDestroyPending() || !c->IsActiveAndEnabled()) continue;
            // An exception is logged and swallowed here, so one failing handler does not keep the
            // others from being called.
            try {
                c->OnParticleCollision(*other);
            } catch (const std::exception& e) {
                Log::Error("Exception in " + c->TypeName() + ".OnParticleCollision on '" + c->Name() + "': " + e.what());
            } catch (...) {
                Log::Error("Exception in " + c->TypeName() + ".OnParticleCollision on '" + c->Name() +
                           "': unknown exception");
            }
        }
    }
}

}  // namespace engine
