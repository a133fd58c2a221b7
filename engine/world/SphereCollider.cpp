/*
 * Packs the sphere's centre and radius, unscaled, into a generic collider shape.
 */
#include "engine/world/SphereCollider.h"

namespace engine {

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

}  // namespace engine
