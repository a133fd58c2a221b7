/*
 * Collects forces, torques and sleep or wake requests as running sums and flags, without touching
 * Bullet here. The physics world, a friend of the class, takes them up when it steps. Enabling
 * registers the body with that world; disabling withdraws it.
 */
#include "engine/world/Rigidbody.h"

#include "engine/core/Runtime.h"
#include "engine/world/PhysicsWorld.h"

namespace engine {

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: pendingForce += force; break;
        // Uses the mass at the time of the call: with mass 2, an acceleration of 3 adds 6,
        // whatever the mass becomes later.
        case ForceMode::Acceleration: pendingForce += force * mass; break;
        case ForceMode::Impulse: pendingImpulse += force; break;
        case ForceMode::VelocityChange: pendingImpulse += force * mass; break;
    }
    wakeRequested = true;
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: pendingTorque += torque; break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: pendingAngularImpulse += torque; break;
    }
    wakeRequested = true;
}

bool Rigidbody::IsSleeping() const {
    // A body without a slot counts as awake.
    return slot && Runtime::HasCurrent() && Runtime::Current().System<PhysicsWorld>().IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    wakeRequested = true;
    // Clearing the opposite flag lets the later of WakeUp and Sleep win.
    sleepRequested = false;
}

void Rigidbody::Sleep() {
    sleepRequested = true;
    wakeRequested = false;
}

glm::vec3 Rigidbody::WorldCenterOfMass() const { return GetTransform().TransformPoint(centerOfMass); }

void Rigidbody::OnEnable() {
    if (Runtime::HasCurrent()) Runtime::Current().System<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    // With no runtime or no physics world found, there is nothing to leave.
    if (Runtime::HasCurrent())
        if (auto* world = Runtime::Current().FindSystem<PhysicsWorld>()) world->Unregister(*this);
}

}  // namespace engine
