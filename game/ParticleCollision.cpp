/*
 * Turns water hits into cleaning: the points where particles struck a cleanable object are passed
 * to it one by one, then its remaining dirt is worked out again.
 */
#include "game/ParticleCollision.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/CleanableObject.h"

namespace game {

void ParticleCollision::Start() {
    if (!particleSystem) {
        engine::Log::Error("ParticleCollision '" + GetGameObject().Name() + "': no particle system set");
        reportedMissingSystem = true;
        return;
    }
    // A negative maximum is raised to 0 first, since the cast would turn it into a huge size.
    collisionEvents.assign(static_cast<size_t>(std::max(0, particleSystem->maxParticles)), engine::ParticleCollisionEvent{});
}

void ParticleCollision::OnParticleCollision(engine::GameObject& other) {
    // Tested before the particle system, so hits on other objects never log the error.
    auto* cleanable = other.GetComponent<CleanableObject>();
    if (!cleanable) return;
    if (!particleSystem) {
        if (!reportedMissingSystem)
            engine::Log::Error("ParticleCollision '" + GetGameObject().Name() + "': no particle system set");
        // Shared with Start, so the missing system is reported once per component, not on each
        // hit.
        reportedMissingSystem = true;
        return;
    }
    int n = particleSystem->GetCollisionEvents(other, collisionEvents);
    for (int i = 0; i < n; ++i) cleanable->UpdateVertexColors(collisionEvents[static_cast<size_t>(i)].intersection);
    // Recounted once per callback: 12 points mean 12 colour updates but a single recount.
    cleanable->remainingDirt = cleanable->CalculateRemainingDirt();
}

}  // namespace game
