/*
 * Counts against a stored end time on the real-time clock, redrawing the label on each update
 * until none is left. The panel is then switched off or destroyed, and the configured operation is
 * looked up by name among AdController's registered operations and called.
 */
#include "kit/AdControllerCountdown.h"

#include <cmath>
#include <typeindex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "kit/AdController.h"

namespace kit {

void AdControllerCountdown::OnEnable() {
    endsAt = engine::Runtime::Current().realTime + seconds;
    running = true;
    ShowLeft(seconds);
}

void AdControllerCountdown::Update() {
    if (!running) return;
    const double left = endsAt - engine::Runtime::Current().realTime;
    if (left > 0) {
        ShowLeft(left);
        return;
    }
    // Cleared before the operation runs, so an operation that switches the panel on again starts a
    // fresh count that nothing below overwrites.
    running = false;
    if (destroyAtEnd) engine::Destroy(&GetGameObject());
    else GetGameObject().SetActive(false);
    if (operation.empty()) return;
    AdController* controller = AdController::instance.Get();
    if (!controller) return;
    // The controller's own operations, also when a subclass stands in for it.
    const engine::TypeInfo* type = engine::Registry::Find(std::type_index(typeid(AdController)));
    const engine::Operation* op = type ? type->FindOperation(operation) : nullptr;
    if (!op || op->arg != engine::ArgKind::None) {
        engine::Log::Error("AdControllerCountdown on '" + GetGameObject().Name() + "': the ad controller has no operation '" +
                           operation + "' without argument");
        return;
    }
    op->Call(*controller, engine::OperationArg{});
}

void AdControllerCountdown::ShowLeft(double left) {
    engine::Text* text = label.Get();
    if (!text) return;
    std::string shown = format;
    const auto at = shown.find("{0}");
    // Rounded up: 2.1 seconds left shows 3 and 0.4 shows 1, so 0 never appears while time remains.
    const std::string number = std::to_string(static_cast<int>(std::ceil(std::max(left, 0.0))));
    if (at != std::string::npos) shown.replace(at, 3, number);
    text->SetText(shown);
}

}  // namespace kit
