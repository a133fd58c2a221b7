/*
 * Hands out the box's centre and unscaled size as a ColliderShape.
 */
#include "engine/world/BoxCollider.h"

namespace engine {

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.size = size;
    return s;
}

}  // namespace engine
