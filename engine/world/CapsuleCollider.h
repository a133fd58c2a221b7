#pragma once
#include "engine/world/Collider.h"

namespace engine {

// A capsule around `center` along one axis of the object: `height` end to end (caps included,
// never less than two radii), `radius` scaled with the larger of the two other axes.
class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 X, 1 Y, 2 Z

    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<CapsuleCollider>& t) {
        t.Inherit<Collider>()
            .Field("center", &CapsuleCollider::center)
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    }
};

}  // namespace engine
