/*
 * Drives a car by feeding throttle, brake and steering to a Bullet raycast vehicle built on the
 * object's Rigidbody. Enabling registers the car with the physics world, which then calls
 * PhysicsPreStep before its steps and PhysicsPostStep after them. The pre-step builds the vehicle
 * when there is none, rebuilds it if the body changed, and turns input into forces for each wheel;
 * the post-step moves the drawn wheels. `built` and Bullet's wheel list share indices, so they
 * must stay in the same order.
 */
#include "engine/world/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/world/BoxCollider.h"
#include "engine/world/PhysicsSlots.h"
#include "engine/world/PhysicsWorld.h"
#include "engine/world/Rigidbody.h"

namespace engine {
using namespace detail;

// Wheel rays through the physics world, past the car itself and every trigger, against the layers
// the car collides with.
struct VehicleController::Raycaster : btVehicleRaycaster {
    PhysicsWorld* world = nullptr;
    const Rigidbody* self = nullptr;
    int mask = -1;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        glm::vec3 a = ToGlm(from), b = ToGlm(to);
        float len = glm::distance(a, b);
        RaycastHit hit;
        // The length test comes first because the direction is divided by `len`.
        if (len <= 0 || !world->RaycastInStep(a, (b - a) / len, hit, len, mask, self)) return nullptr;
        result.m_hitPointInWorld = ToBt(hit.point);
        result.m_hitNormalInWorld = ToBt(hit.normal);
        // Bullet wants the hit as a share of the ray: 0.325 m along a 0.65 m ray gives 0.5.
        result.m_distFraction = hit.distance / len;
        // Bullet takes a non-null result as ground contact, and null as a wheel in the air.
        return hit.collider;
    }
};

// Defined here, with the destructor, because the unique_ptr members need the full types that the
// header only declares.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { ReleaseVehicle(); }

void VehicleController::StartEngine() {
    engineRunning = true;
    // A sleeping body would otherwise stay asleep until some input reaches PhysicsPreStep.
    if (Rigidbody* rb = GetRigidbody()) rb->WakeUp();
}

// Only the flag changes; the next pre-step drops the throttle and, with `brakeWhenEngineOff`,
// applies the full brake.
void VehicleController::StopEngine() { engineRunning = false; }

Rigidbody* VehicleController::GetRigidbody() const { return GetGameObject().GetComponent<Rigidbody>(); }

// Projects the velocity on the forward axis, so sideways sliding counts for nothing; without a
// Rigidbody it is 0.
float VehicleController::ForwardSpeed() const {
    const Rigidbody* rb = GetRigidbody();
    return rb ? glm::dot(rb->velocity, GetTransform().Forward()) : 0.0f;
}

int VehicleController::WheelCount() const { return vehicle ? vehicle->getNumWheels() : 0; }

// False for an index out of range, and for any index before the vehicle is built.
bool VehicleController::IsWheelGrounded(int index) const {
    return vehicle && index >= 0 && index < vehicle->getNumWheels() &&
           vehicle->getWheelInfo(index).m_raycastInfo.m_isInContact;
}

void VehicleController::OnEnable() {
    if (Runtime::HasCurrent()) Runtime::Current().System<PhysicsWorld>().Register(*this);
}

void VehicleController::OnDisable() {
    if (Runtime::HasCurrent())
        if (auto* world = Runtime::Current().FindSystem<PhysicsWorld>()) world->Unregister(*this);
    ReleaseVehicle();
}

// Bullet keeps a raw pointer to the action, so it must leave the world before the vehicle is
// deleted. Repeated calls do nothing, since both pointers are cleared.
void VehicleController::ReleaseVehicle() {
    if (vehicle && owner) owner->Bullet().removeAction(vehicle.get());
    vehicle.reset();
    owner = nullptr;
}

bool VehicleController::UsesBody(const btRigidBody* body) const { return vehicle && vehicle->getRigidBody() == body; }

std::vector<VehicleWheel> VehicleController::CornerWheels() const {
    std::vector<VehicleWheel> out;
    const auto* box = GetGameObject().GetComponent<BoxCollider>();
    if (!box) return out;
    glm::vec3 c = box->center, s = box->size;
    // Wheels sit at 85% of the half width and 70% of the half length, level with the box's bottom.
    // A centred box of size (2, 1, 4) gives x = ±0.85, y = -0.5, z = ±1.4.
    float x = s.x * 0.5f * 0.85f, z = s.z * 0.5f * 0.7f, y = c.y - s.y * 0.5f;
    // The order is front then rear, -x before +x; the front pair steers and the rear pair drives.
    for (int front = 1; front >= 0; --front)
        for (int side = -1; side <= 1; side += 2) {
            VehicleWheel w;
            w.position = {c.x + side * x, y, c.z + (front ? z : -z)};
            w.radius = wheelRadius;
            w.steer = front;
            w.motor = !front;
            out.push_back(w);
        }
    return out;
}

// Creates the vehicle and adds it to the world, or returns false so the next pre-step tries again.
// A body not yet in the world is waited for silently; the other failures share one flag and log
// once per component.
bool VehicleController::Build(PhysicsWorld& world) {
    Rigidbody* rb = GetRigidbody();
    BodySlot* slot = rb ? world.SlotOf(*rb) : nullptr;
    if (!rb || !slot || !slot->inWorld) {
        if (!rb && !complained) {
            Log::Error("VehicleController on '" + GetGameObject().Name() + "' needs a Rigidbody on the same object.");
            complained = true;
        }
        return false;
    }
    // A copy, so later edits to `wheels` have no effect until the vehicle is built again.
    built = wheels.empty() ? CornerWheels() : wheels;
    if (built.empty()) {
        if (!complained) {
            Log::Error("VehicleController on '" + GetGameObject().Name() +
                       "' has no wheels and no BoxCollider to place them under.");
            complained = true;
        }
        return false;
    }
    // The vehicle keeps a raw pointer to the raycaster. It is replaced only while no vehicle
    // exists, and is declared before `vehicle` so that it is destroyed after it.
    raycaster = std::make_unique<Raycaster>();
    raycaster->world = &world;
    raycaster->self = rb;
    raycaster->mask = world.CollisionMask(GetGameObject().Layer());
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle = std::make_unique<btRaycastVehicle>(tuning, slot->body.get(), raycaster.get());
    // Axis indices for right, up and forward: x, y, z.
    vehicle->setCoordinateSystem(0, 1, 2);
    glm::vec3 scale = GetTransform().LossyScale();
    // Gravity counts as at least 1, so the suspension force limit below stays above zero in a
    // weightless world.
    float weight = rb->mass * std::max(glm::length(world.Gravity()), 1.0f);
    for (const VehicleWheel& w : built) {
        // Bullet measures from the chassis body's origin, the centre of mass, so that offset is
        // taken off before scaling.
        glm::vec3 connection = scale * (w.position - rb->centerOfMass);
        btWheelInfo& info = vehicle->addWheel(ToBt(connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                              w.suspensionRestLength, w.radius, tuning, w.steer);
        info.m_suspensionStiffness = suspensionStiffness;
        info.m_wheelsDampingRelaxation = suspensionDamping;
        info.m_wheelsDampingCompression = suspensionCompression;
        info.m_frictionSlip = frictionSlip;
        info.m_rollInfluence = rollInfluence;
        // Bullet takes this in centimetres: a rest length of 0.3 m allows 30 cm of travel.
        info.m_maxSuspensionTravelCm = w.suspensionRestLength * 100.0f;
        info.m_maxSuspensionForce = 2.0f * weight;
    }
    vehicle->resetSuspension();
    world.Bullet().addAction(vehicle.get());
    owner = &world;
    return true;
}

void VehicleController::PhysicsPreStep(PhysicsWorld& world, float frameSeconds) {
    (void)frameSeconds;
    Rigidbody* rb = GetRigidbody();
    BodySlot* slot = rb ? world.SlotOf(*rb) : nullptr;
    // The body may have been removed or recreated since the last step; a vehicle on the old one is
    // dropped and rebuilt just below.
    if (vehicle && (!slot || !UsesBody(slot->body.get()))) ReleaseVehicle();
    if (!vehicle && !Build(world)) return;
    // Read again each time, so a change of layer reaches the wheel rays.
    raycaster->mask = world.CollisionMask(GetGameObject().Layer());

    // Local copies, so keys and stick never alter the fields a driver sets.
    float throttle = throttleInput, brake = brakeInput, steer = steerInput;
    if (readInput) {
        if (CurrentSettings()->mobileController) {
            glm::vec2 stick = Input::MoveStick();
            throttle += stick.y;
            steer += stick.x;
        } else {
            if (Input::GetKey("w") || Input::GetKey("up")) throttle += 1;
            if (Input::GetKey("s") || Input::GetKey("down")) throttle -= 1;
            if (Input::GetKey("a") || Input::GetKey("left")) steer -= 1;
            if (Input::GetKey("d") || Input::GetKey("right")) steer += 1;
            if (Input::GetKey("space")) brake += 1;
        }
    }
    // Clamped after summing: a field at 0.5 plus the w key gives 1.5, cut to 1.
    throttle = std::clamp(throttle, -1.0f, 1.0f);
    brake = std::clamp(brake, 0.0f, 1.0f);
    steer = std::clamp(steer, -1.0f, 1.0f);
    if (!engineRunning) throttle = 0;

    float speed = ForwardSpeed();
    float drive = 0;
    // Throttle against the motion brakes until the car is slower than 0.5 m/s, then drives. Full
    // reverse at 10 m/s gives brake 1 and no drive; at 0.3 m/s it gives -`reverseForce`.
    if (throttle > 0) {
        if (speed < -0.5f) brake = std::max(brake, throttle);
        else if (speed < maxSpeed) drive = throttle * motorForce;
    } else if (throttle < 0) {
        if (speed > 0.5f) brake = std::max(brake, -throttle);
        else if (speed > -maxSpeed) drive = throttle * reverseForce;
    }
    if (!engineRunning && brakeWhenEngineOff) brake = 1;

    int motors = 0;
    for (const VehicleWheel& w : built) motors += w.motor ? 1 : 0;
    float step = world.fixedTimestep;
    float steering = glm::radians(steer * maxSteerAngle);
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        const VehicleWheel& w = built[static_cast<size_t>(i)];
        // The force is split among the driven wheels: 6000 N over two is 3000 N each. The `motors`
        // test avoids dividing by zero.
        vehicle->applyEngineForce(w.motor && motors > 0 ? drive / static_cast<float>(motors) : 0.0f, i);
        // Bullet brakes with an impulse per step.
        vehicle->setBrake(w.brake ? brake * brakeForce * step : 0.0f, i);
        vehicle->setSteeringValue(w.steer ? steering : 0.0f, i);
    }
    // Bullet skips sleeping bodies, so control input has to wake the chassis. `slot` is set here,
    // as Build fails without it.
    if (drive != 0 || steer != 0 || brake > 0) slot->body->activate(true);
}

void VehicleController::PhysicsPostStep() {
    if (!vehicle) return;
    for (int i = 0; i < vehicle->getNumWheels() && static_cast<size_t>(i) < built.size(); ++i) {
        Transform* wheel = built[static_cast<size_t>(i)].wheelTransform.Get();
        if (!wheel) continue;
        // Recomputes the wheel's pose from the chassis after the step, without interpolation, so
        // it must precede the read below.
        vehicle->updateWheelTransform(i, false);
        const btTransform& t = vehicle->getWheelInfo(i).m_worldTransform;
        wheel->SetPositionAndRotation(ToGlm(t.getOrigin()), glm::normalize(ToGlm(t.getRotation())));
    }
}

}  // namespace engine
