#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

// The water bucket tool: keeps the height it had when it was last switched on while the
// player carries it around.
class WaterBucket : public engine::Component {
public:
    glm::vec3 startPos{0.0f};  // world position when last switched on

    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WaterBucket>& t) { t.Field("startPos", &WaterBucket::startPos); }
};

}  // namespace game
