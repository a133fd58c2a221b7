#pragma once
#include <algorithm>

#include "engine/core/Transform.h"

namespace game {

// A carried thing let go: back under its scene parent where it is now, but never lower than the
// height the scene had it at, so that it falls from there.
inline void ReturnToParentNoLowerThan(engine::Transform& t, engine::Transform* parent, float startHeight) {
    t.SetParent(parent, true);
    glm::vec3 p = t.Position();
    t.SetPosition({p.x, std::max(p.y, startHeight), p.z});
}

}  // namespace game
