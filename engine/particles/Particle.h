#pragma once
#include <glm/glm.hpp>

namespace engine {

// One live particle of a particle system, in world space.
struct Particle {
    glm::vec3 position{0};        // world units
    glm::vec3 velocity{0};        // world units per game second
    float remainingLifetime = 0;  // game seconds left
    float startLifetime = 0;      // game seconds it was given at birth
    float startSize = 1;          // world units
};

}  // namespace engine
