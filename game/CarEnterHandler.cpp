/*
 * Arms a button for one click and carries out the change between walking and driving. A click
 * raises an event instead of calling EnterCar or ExitCar directly, so the scene's wiring decides
 * what follows. Both methods then update the engine, the player's parent and the object sets,
 * skipping whichever of these is not set.
 */
#include "game/CarEnterHandler.h"

#include "engine/core/Log.h"
#include "game/CarControlHandler.h"
#include "game/TaskSystemHandler.h"
#include "game/UIHandler.h"

namespace game {

void CarEnterHandler::Arm(engine::Button* button, engine::Event<>& action, const char* what) {
    if (!button) {
        engine::Log::Error("CarEnterHandler on '" + GetGameObject().Name() + "': " + what + " is not set; nothing is armed");
        return;
    }
    button->onClick.RemoveAllListeners();
    engine::Ref<engine::Button> armed(button);
    engine::Ref<CarEnterHandler> self(this);
    engine::Event<>* raised = &action;
    button->onClick.AddListener([armed, self, raised] {
        // Disarming comes before raising, so an action that arms this button again keeps its new
        // listener.
        if (engine::Button* b = armed.Get()) b->onClick.RemoveAllListeners();
        // The raw pointer leads into this component, so it is used only while the component is
        // alive.
        if (self) raised->Invoke();
    });
}

void CarEnterHandler::SetEnterCarFunctions() { Arm(enterCar.Get(), enterCarAction, "enterCar"); }
void CarEnterHandler::SetExitCarFunctions() { Arm(exitCar.Get(), exitCarAction, "exitCar"); }

void CarEnterHandler::EnterCar() {
    isInCar = true;
    if (carController) carController->StartEngine();
    if (playerTransform) playerTransform->SetParent(&GetTransform(), true);
    if (CarControlHandler::Instance) CarControlHandler::Instance->ChangeToCar();
    if (TaskSystemHandler::Instance && TaskSystemHandler::Instance->areAllTasksDone && UIHandler::Instance)
        UIHandler::Instance->LevelComplete();
}

void CarEnterHandler::ExitCar() {
    isInCar = false;
    if (carController) carController->StopEngine();
    if (playerTransform) playerTransform->SetParent(playerParentTransform.Get(), true);
    if (CarControlHandler::Instance) CarControlHandler::Instance->ChangeToPlayer();
}

}  // namespace game
