#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace detail {
struct BodySlot;
}

// Axes a body may not move along or turn about; combine the bits.
enum class RigidbodyConstraints {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// A body the physics world moves: the colliders on its object and its children move with it.
// A dynamic body drives its transform after each step; a kinematic one follows its transform
// (and pushes dynamic bodies out of its way). Moving the transform of a dynamic body by hand
// places the body there. The fields may be written at any time; the world reads them before the
// next step, and writes velocity and angularVelocity back after it.
class Rigidbody : public Component {
public:
    float mass = 1.0f;          // kilograms, > 0
    float drag = 0.0f;          // linear damping, per second
    float angularDrag = 0.05f;  // angular damping, per second
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0.0f};         // metres per second
    glm::vec3 angularVelocity{0.0f};  // radians per second, world axes
    glm::vec3 centerOfMass{0.0f};     // in the object's space
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // Applied during the next step.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();
    // The world position of the centre of mass.
    glm::vec3 WorldCenterOfMass() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Field("velocity", &Rigidbody::velocity)
            .Field("angularVelocity", &Rigidbody::angularVelocity)
            .Field("centerOfMass", &Rigidbody::centerOfMass)
            .Field("constraints", &Rigidbody::constraints)
            .Op("WakeUp", &Rigidbody::WakeUp)
            .Op("Sleep", &Rigidbody::Sleep);
    }

private:
    friend class PhysicsWorld;
    detail::BodySlot* slot = nullptr;  // owned by the physics world
    glm::vec3 pendingForce{0.0f};       // newtons, for one step
    glm::vec3 pendingImpulse{0.0f};     // newton seconds
    glm::vec3 pendingTorque{0.0f};
    glm::vec3 pendingAngularImpulse{0.0f};
    bool wakeRequested = false;
    bool sleepRequested = false;
};

}  // namespace engine
