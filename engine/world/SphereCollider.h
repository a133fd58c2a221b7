#pragma once
#include "engine/world/Collider.h"

namespace engine {

// A sphere around `center`; its radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<SphereCollider>& t) {
        t.Inherit<Collider>().Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
    }
};

}  // namespace engine
