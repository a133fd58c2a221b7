#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/particles/CollisionModule.h"
#include "engine/particles/EmissionModule.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleCollisionEvent.h"
#include "engine/particles/ShapeModule.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

// Emits, moves and collides particles in world space; stepped by ParticleSimulation after Update
// with the frame's game time. Collision records of a step stay readable until the next step; the
// particle-collision moment reaches the components of this system's own object, once per hit
// object per step, after every system has stepped.
class ParticleSystem final : public Component {
public:
    bool playOnAwake = false;
    bool looping = true;
    float duration = 5;          // game seconds a non-looping system emits for
    int maxParticles = 1000;     // live particles at most; births beyond it are dropped
    float startLifetime = 5;     // game seconds
    float startSpeed = 5;        // world units per game second
    float startSize = 1;         // world units
    float gravityModifier = 0;   // multiple of the physics world's gravity
    std::uint32_t randomSeed = 0;  // the same seed gives the same particles on every fresh Play
    EmissionModule emission;
    ShapeModule shape;
    CollisionModule collision;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    // Starts emitting; nothing while the object is inactive or the system already plays.
    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear();  // kills every live particle
    // Births count particles at once at the emitter (playing or not); they move from the next step.
    void Emit(int count);

    // From Play until Stop, or until a non-looping system has finished and its particles died.
    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return emitting; }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    const std::vector<Particle>& Particles() const { return particles; }

    // Copies this step's collision records with `other` into out, at most out.size() of them (the
    // buffer is not resized); returns the number written.
    int GetCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const;
    // The most records any one object has in this step: a buffer this long misses none.
    int GetSafeCollisionEventSize() const;
    // Objects hit in this step, in the order of their first hit.
    std::vector<GameObject*> CollidedObjects() const;

    // One simulation step of dt game seconds: clears the last step's records, then ages, moves,
    // collides and emits. Sends nothing; see SendCollisionMessages. `rays` serves the collision
    // rays when the caller steps several systems against the same world (one is made otherwise).
    void Step(float dt, RayBatch* rays = nullptr);
    // Delivers this step's particle-collision moments to the components of this object.
    void SendCollisionMessages();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct HitGroup {
        const GameObject* key = nullptr;  // identity within the step; `object` tells liveness
        Ref<GameObject> object;
        std::vector<ParticleCollisionEvent> events;
    };

    void Validate();
    float Random01();
    void Spawn(Particle& p);
    // Moves p for t game seconds against the world; false when it died.
    bool Advance(Particle& p, float t, const glm::vec3& gravity, RayBatch* rays);
    void Record(GameObject& other, const ParticleCollisionEvent& event);
    // This step's group of an object, or groupCount when it has none.
    size_t FindGroup(const GameObject* other) const;
    void ClearRecords();

    std::vector<Particle> particles;
    bool playing = false;
    bool emitting = false;
    double playTime = 0;        // game seconds since Play, for the non-looping duration
    double emitAccumulator = 0; // particles owed by the emission rate, fractional part kept
    std::mt19937 rng;
    std::vector<HitGroup> groups;  // slots [0, groupCount) belong to this step; the rest keep capacity
    size_t groupCount = 0;
    size_t lastGroup = 0;  // consecutive hits are mostly on one object
    std::vector<Component*> receivers;  // reused by SendCollisionMessages
};

}  // namespace engine
