#pragma once

namespace engine {

// Registers the world's components (colliders, bodies, camera, car, walking player) and the
// vehicle settings loader.
void RegisterWorldTypes();

}  // namespace engine
