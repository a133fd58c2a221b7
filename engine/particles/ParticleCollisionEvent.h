#pragma once
#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class Collider;

// Where one particle met a collider during one simulation step.
struct ParticleCollisionEvent {
    glm::vec3 intersection{0};  // world point on the collider's surface
    glm::vec3 normal{0};        // world surface normal at the intersection
    glm::vec3 velocity{0};      // the particle's velocity on impact, world units per game second
    Ref<Collider> collider;     // empty once the collider has been destroyed
};

}  // namespace engine
