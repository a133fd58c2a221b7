#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/world/Collider.h"
#include "engine/world/VehicleController.h"

namespace game {

// The trigger at the crime scene: takes the player out of the arriving car, parks the car on the
// trigger 2 game seconds later and switches itself off, so it works once.
class CarExitHandler : public engine::Component {
public:
    engine::Ref<engine::VehicleController> carController;  // the car that entered (set by the trigger)

    // Stops the car and moves it to 1 above the trigger (its rotation kept); the trigger goes off.
    void SetPosition();

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<CarExitHandler>& t) {
        t.Field("carController", &CarExitHandler::carController).Op("SetPosition", &CarExitHandler::SetPosition);
    }

    static constexpr float ParkDelay = 2.0f;  // game seconds from arrival to parking
};

}  // namespace game
