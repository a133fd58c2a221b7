/*
 * Holds the bucket at its switch-on height each frame, leaving x and z to whatever moves it.
 */
#include "game/WaterBucket.h"

#include "engine/core/Transform.h"

namespace game {

void WaterBucket::OnEnable() { startPos = GetTransform().Position(); }

void WaterBucket::Update() {
    engine::Transform& t = GetTransform();
    glm::vec3 p = t.Position();
    t.SetPosition({p.x, startPos.y, p.z});
}

}  // namespace game
