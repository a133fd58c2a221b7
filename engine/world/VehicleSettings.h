#pragma once
#include <memory>

#include "engine/core/Reflection.h"

namespace engine {

// Settings shared by every car, loaded by name as a resource ("VehicleSettings" is
// resources/VehicleSettings.json when there is one, else the defaults below).
struct VehicleSettings {
    // Cars read the on-screen stick (Input::MoveStick: y throttle and reverse, x steering) instead
    // of the keys.
    bool mobileController = false;

    // The instance cars use when theirs is not set.
    static std::shared_ptr<VehicleSettings> Shared();
    // The loader behind Resources::Load<VehicleSettings>(name).
    static std::shared_ptr<VehicleSettings> Load(const std::string& name);

    static void Reflect(TypeBuilder<VehicleSettings>& t) {
        t.Field("mobileController", &VehicleSettings::mobileController);
    }
};

}  // namespace engine
