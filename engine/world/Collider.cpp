#include "engine/world/Collider.h"

#include "engine/core/Runtime.h"
#include "engine/world/PhysicsWorld.h"

namespace engine {

Rigidbody* Collider::AttachedRigidbody() const {
    if (!slot || !Runtime::HasCurrent()) return nullptr;
    return Runtime::Current().System<PhysicsWorld>().AttachedRigidbody(*this);
}

Bounds Collider::GetBounds() const {
    if (!slot || !Runtime::HasCurrent()) return {};
    return Runtime::Current().System<PhysicsWorld>().BoundsOf(*this);
}

void Collider::OnEnable() {
    if (Runtime::HasCurrent()) Runtime::Current().System<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    // The collider itself still reads as enabled when its object is being switched off or destroyed;
    // then only the other side of each trigger contact hears of it.
    if (Runtime::HasCurrent())
        if (auto* world = Runtime::Current().FindSystem<PhysicsWorld>()) world->Unregister(*this, !IsEnabled());
}

}  // namespace engine
