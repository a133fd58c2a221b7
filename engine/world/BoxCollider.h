#pragma once
#include "engine/world/Collider.h"

namespace engine {

// A box around `center` in the object's space; scaled with the object.
class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // edge lengths before scaling

    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<BoxCollider>& t) {
        t.Inherit<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    }
};

}  // namespace engine
