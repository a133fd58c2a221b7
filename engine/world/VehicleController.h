#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/world/VehicleSettings.h"
#include "engine/world/VehicleWheel.h"

class btRaycastVehicle;
class btRigidBody;

namespace engine {

class PhysicsWorld;
class Rigidbody;

// A car on Bullet's raycast vehicle: its chassis is the Rigidbody on the same object, each wheel
// a suspension ray with tyre friction. The engine must be running for the throttle to do
// anything. Input is the sum of the fields a driver sets and, while `readInput` is on, of the
// keys (w/up throttle, s/down brake then reverse, a/left and d/right steering, space brake) or,
// with the mobile-controller setting, of the on-screen stick.
class VehicleController : public Component {
public:
    std::vector<VehicleWheel> wheels;  // empty: four at the corners under the car's BoxCollider
    float wheelRadius = 0.35f;         // metres, for the corner wheels
    float motorForce = 6000.0f;        // newtons at full throttle, shared by the driven wheels
    float reverseForce = 3000.0f;      // newtons at full reverse
    float brakeForce = 3000.0f;        // newtons per braking wheel at full brake
    float maxSteerAngle = 30.0f;       // degrees
    float maxSpeed = 30.0f;            // metres per second; no drive beyond it
    float suspensionStiffness = 20.0f; // per unit of chassis mass
    float suspensionDamping = 2.3f;
    float suspensionCompression = 4.4f;
    float frictionSlip = 3.0f;         // tyre grip
    float rollInfluence = 0.1f;        // 0..1, how much side forces tip the car
    bool engineRunning = false;
    bool brakeWhenEngineOff = true;    // a parked car holds still
    bool readInput = true;
    std::shared_ptr<VehicleSettings> settings;  // null: VehicleSettings::Shared()

    float throttleInput = 0.0f;  // -1..1, forward positive
    float brakeInput = 0.0f;     // 0..1
    float steerInput = 0.0f;     // -1..1, right positive

    VehicleController();
    ~VehicleController() override;

    void StartEngine();
    void StopEngine();
    bool IsEngineRunning() const { return engineRunning; }
    Rigidbody* GetRigidbody() const;
    float ForwardSpeed() const;  // metres per second along the car's forward, negative in reverse
    int WheelCount() const;
    bool IsWheelGrounded(int index) const;
    const std::vector<VehicleWheel>& ActiveWheels() const { return built; }
    std::shared_ptr<VehicleSettings> CurrentSettings() const { return settings ? settings : VehicleSettings::Shared(); }

    void OnEnable() override;
    void OnDisable() override;

    // Called by the physics world around its steps.
    void PhysicsPreStep(PhysicsWorld& world, float frameSeconds);
    void PhysicsPostStep();
    void ReleaseVehicle();
    bool UsesBody(const btRigidBody* body) const;

    static void Reflect(TypeBuilder<VehicleController>& t) {
        t.Field("wheels", &VehicleController::wheels)
            .Field("wheelRadius", &VehicleController::wheelRadius)
            .Field("motorForce", &VehicleController::motorForce)
            .Field("reverseForce", &VehicleController::reverseForce)
            .Field("brakeForce", &VehicleController::brakeForce)
            .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
            .Field("maxSpeed", &VehicleController::maxSpeed)
            .Field("suspensionStiffness", &VehicleController::suspensionStiffness)
            .Field("suspensionDamping", &VehicleController::suspensionDamping)
            .Field("suspensionCompression", &VehicleController::suspensionCompression)
            .Field("frictionSlip", &VehicleController::frictionSlip)
            .Field("rollInfluence", &VehicleController::rollInfluence)
            .Field("engineRunning", &VehicleController::engineRunning)
            .Field("brakeWhenEngineOff", &VehicleController::brakeWhenEngineOff)
            .Field("readInput", &VehicleController::readInput)
            .Field("settings", &VehicleController::settings)
            .Field("throttleInput", &VehicleController::throttleInput)
            .Field("brakeInput", &VehicleController::brakeInput)
            .Field("steerInput", &VehicleController::steerInput)
            .Op("StartEngine", &VehicleController::StartEngine)
            .Op("StopEngine", &VehicleController::StopEngine);
    }

private:
    struct Raycaster;
    bool Build(PhysicsWorld& world);
    std::vector<VehicleWheel> CornerWheels() const;

    std::unique_ptr<Raycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    PhysicsWorld* owner = nullptr;
    std::vector<VehicleWheel> built;  // the wheels the vehicle was made with
    bool complained = false;
};

}  // namespace engine
