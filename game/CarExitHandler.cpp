/*
 * Takes the player out of a car that enters the trigger, then parks the car after a delay.
 * OnTriggerEnter ignores colliders whose own object has no vehicle, and vehicles with no
 * CarEnterHandler beneath them.
 */
#include "game/CarExitHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/world/Rigidbody.h"
#include "game/CarEnterHandler.h"

namespace game {

void CarExitHandler::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.GetGameObject();
    engine::Log::Info(object.Name());
    auto* vehicle = object.GetComponent<engine::VehicleController>();
    if (!vehicle) return;
    engine::Log::Info(object.Name());
    auto* enter = object.GetComponentInChildren<CarEnterHandler>(true);
    if (!enter) return;
    enter->ExitCar();
    // Stored before the delayed call, because SetPosition takes no argument and reads the car from
    // here.
    carController = engine::Ref<engine::VehicleController>(vehicle);
    Invoke("SetPosition", ParkDelay);
}

void CarExitHandler::SetPosition() {
    engine::VehicleController* vehicle = carController.Get();
    if (!vehicle) {
        engine::Log::Warning("CarExitHandler on '" + GetGameObject().Name() + "': the car is gone; nothing is parked");
        GetGameObject().SetActive(false);
        return;
    }
    // Without this the car would carry its arrival speed on from the new place.
    if (engine::Rigidbody* body = vehicle->GetRigidbody()) {
        body->velocity = glm::vec3(0.0f);
        body->angularVelocity = glm::vec3(0.0f);
    }
    // A trigger at height 3 puts the car at height 4.
    vehicle->GetTransform().SetPosition(GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f));
    GetGameObject().SetActive(false);
}

}  // namespace game
