#pragma once
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace engine {

// One wheel of a VehicleController.
struct VehicleWheel {
    glm::vec3 position{0.0f};          // where the suspension hangs from, in the car's space (metres)
    float radius = 0.35f;              // metres
    float suspensionRestLength = 0.3f; // metres
    bool steer = false;                // turned by the steering
    bool motor = false;                // driven by the engine
    bool brake = true;
    Ref<Transform> wheelTransform;     // the drawn wheel, placed and spun to match (optional)

    static void Reflect(TypeBuilder<VehicleWheel>& t) {
        t.Field("position", &VehicleWheel::position)
            .Field("radius", &VehicleWheel::radius)
            .Field("suspensionRestLength", &VehicleWheel::suspensionRestLength)
            .Field("steer", &VehicleWheel::steer)
            .Field("motor", &VehicleWheel::motor)
            .Field("brake", &VehicleWheel::brake)
            .Field("wheelTransform", &VehicleWheel::wheelTransform);
    }
};

}  // namespace engine
