#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/world/Bounds.h"
#include "engine/world/ColliderShape.h"

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderSlot;
}

// The base of every collider. An enabled collider on an active object is part of the physics
// world; disabling it or switching its object off takes it out (and ends its trigger contacts).
// A collider moves with the nearest enabled Rigidbody on its object or its parents, and stands
// still in the world without one.
class Collider : public Component {
public:
    // A trigger volume: nothing bounces off it; overlaps are reported as OnTriggerEnter/Exit to the
    // components of both objects, once per pair, when at least one side has a Rigidbody.
    bool isTrigger = false;

    // The body this collider moves with; null for a static collider or one not in the world.
    Rigidbody* AttachedRigidbody() const;
    // The world-space box around the shape; empty (size 0) while the collider is not in the world.
    Bounds GetBounds() const;

    // The shape to build, in this collider's own space.
    virtual ColliderShape Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger); }

protected:
    Collider() = default;

private:
    friend class PhysicsWorld;
    detail::ColliderSlot* slot = nullptr;  // owned by the physics world
};

}  // namespace engine
