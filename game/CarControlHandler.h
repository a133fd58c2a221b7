#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/world/VehicleSettings.h"

namespace game {

// Switches the scene between car mode and on-foot mode by turning two sets of objects on and off.
// It must sit outside both sets.
class CarControlHandler : public engine::Component {
public:
    // The live component, or empty. Set at creation; emptied when disabled or destroyed.
    static inline engine::Ref<CarControlHandler> Instance;

    std::vector<engine::Ref<engine::GameObject>> carThings;     // active in car mode
    std::vector<engine::Ref<engine::GameObject>> playerThings;  // active on foot
    std::shared_ptr<engine::VehicleSettings> vehicleSettings;   // empty: the settings cars share

    // carThings on, in order, then playerThings off.
    void ChangeToCar();
    // carThings off, then playerThings on.
    void ChangeToPlayer();

    void Awake() override;
    // Cars read the on-screen stick on a mobile platform, the keys elsewhere.
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CarControlHandler>& t) {
        t.Field("carThings", &CarControlHandler::carThings)
            .Field("playerThings", &CarControlHandler::playerThings)
            .Field("vehicleSettings", &CarControlHandler::vehicleSettings)
            .Op("ChangeToCar", &CarControlHandler::ChangeToCar)
            .Op("ChangeToPlayer", &CarControlHandler::ChangeToPlayer);
    }
};

}  // namespace game
