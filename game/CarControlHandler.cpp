/*
 * Turns two lists of objects on and off in opposite directions and publishes the live component
 * through a static reference, by which CarEnterHandler reaches it.
 */
#include "game/CarControlHandler.h"

#include "engine/core/Input.h"

namespace game {

namespace {
void SwitchAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool on) {
    // Empty references are skipped, so a list may have gaps.
    for (const auto& object : objects)
        if (object) object->SetActive(on);
}
}  // namespace

void CarControlHandler::Awake() { Instance = engine::Ref<CarControlHandler>(this); }
void CarControlHandler::OnDisable() { Instance.Reset(); }
void CarControlHandler::OnDestroy() { Instance.Reset(); }

void CarControlHandler::Start() {
    // Without settings of its own, the component writes the flag into the shared object.
    std::shared_ptr<engine::VehicleSettings> settings = vehicleSettings ? vehicleSettings : engine::VehicleSettings::Shared();
    settings->mobileController = engine::Input::IsMobilePlatform();
}

void CarControlHandler::ChangeToCar() {
    SwitchAll(carThings, true);
    SwitchAll(playerThings, false);
}

void CarControlHandler::ChangeToPlayer() {
    SwitchAll(carThings, false);
    SwitchAll(playerThings, true);
}

}  // namespace game
