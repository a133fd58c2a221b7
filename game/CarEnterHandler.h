#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/world/VehicleController.h"

namespace game {

// Gets the player into and out of the car; sits on the car's object or one of its descendants,
// where the exit trigger looks for it. Entering with every task done completes the level.
class CarEnterHandler : public engine::Component {
public:
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<engine::Transform> playerParentTransform;  // the player's parent on foot; empty: a scene root
    engine::Ref<engine::Button> enterCar;
    engine::Ref<engine::Button> exitCar;
    engine::Event<> enterCarAction;  // raised by an armed Enter button; the scene leads it to EnterCar
    engine::Event<> exitCarAction;   // raised by an armed Exit button; the scene leads it to ExitCar
    engine::Ref<engine::VehicleController> carController;
    bool isInCar = false;

    // Arms the Enter button for one click that raises enterCarAction; replaces an earlier arming.
    void SetEnterCarFunctions();
    // The same for the Exit button and exitCarAction.
    void SetExitCarFunctions();
    // Starts the engine, seats the player under this object, switches to car mode, and shows the
    // level-complete panel when every task is done.
    void EnterCar();
    // Stops the engine, puts the player back under its on-foot parent, switches to on-foot mode.
    void ExitCar();

    static void Reflect(engine::TypeBuilder<CarEnterHandler>& t) {
        t.Field("playerTransform", &CarEnterHandler::playerTransform)
            .Field("playerParentTransform", &CarEnterHandler::playerParentTransform)
            .Field("enterCar", &CarEnterHandler::enterCar)
            .Field("exitCar", &CarEnterHandler::exitCar)
            .Field("enterCarAction", &CarEnterHandler::enterCarAction)
            .Field("exitCarAction", &CarEnterHandler::exitCarAction)
            .Field("carController", &CarEnterHandler::carController)
            .Field("isInCar", &CarEnterHandler::isInCar)
            .Op("SetEnterCarFunctions", &CarEnterHandler::SetEnterCarFunctions)
            .Op("SetExitCarFunctions", &CarEnterHandler::SetExitCarFunctions)
            .Op("EnterCar", &CarEnterHandler::EnterCar)
            .Op("ExitCar", &CarEnterHandler::ExitCar);
    }

private:
    // One click of `button` disarms it and raises `action`.
    void Arm(engine::Button* button, engine::Event<>& action, const char* what);
};

}  // namespace game
