#pragma once
#include "engine/core/Reflection.h"
#include "engine/world/Physics.h"

namespace engine {

// Particles against the physics world: each step a particle's path is cast as a ray.
struct CollisionModule {
    bool enabled = false;
    int collidesWith = Layers::AllMask;  // layer mask of the colliders particles hit
    // Keep collision records and send the particle-collision moment to the system's own object.
    bool sendCollisionMessages = false;
    float dampen = 0;        // 0..1, share of speed lost on a bounce
    float bounce = 1;        // share of the speed along the normal kept on a bounce, >= 0
    float lifetimeLoss = 1;  // 0..1, share of the start lifetime lost per collision; 1 kills on the first

    static void Reflect(TypeBuilder<CollisionModule>& t) {
        t.Field("enabled", &CollisionModule::enabled)
            .Field("collidesWith", &CollisionModule::collidesWith)
            .Field("sendCollisionMessages", &CollisionModule::sendCollisionMessages)
            .Field("dampen", &CollisionModule::dampen)
            .Field("bounce", &CollisionModule::bounce)
            .Field("lifetimeLoss", &CollisionModule::lifetimeLoss);
    }
};

}  // namespace engine
