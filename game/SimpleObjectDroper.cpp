/*
 * Registers the spot with PlayerController while it is looked at, and counts and closes it once an
 * object has been placed.
 */
#include "game/SimpleObjectDroper.h"

#include "engine/world/Collider.h"
#include "game/PlayerController.h"
#include "game/TaskSystemHandler.h"

namespace game {

void SimpleObjectDroper::Start() {
    engine::Transform& t = GetTransform();
    if (t.ChildCount() > 0) myObject = engine::Ref<engine::GameObject>(&t.GetChild(0)->GetGameObject());
}

void SimpleObjectDroper::InstantInteract() { PlayerController::SetCurrentObjectDroper(this); }

void SimpleObjectDroper::InstantNonInteract() { PlayerController::SetCurrentObjectDroper(nullptr); }

// With no task system ready nothing is counted, yet the spot is still released, hidden and closed.
void SimpleObjectDroper::Placed() {
    if (TaskSystemHandler* tasks = TaskSystemHandler::ReadyToCount(
            TaskType::Pickable, "SimpleObjectDroper '" + GetGameObject().Name() + "'", "counted")) {
        // Raised before the two calls below, so both run with the new count.
        tasks->pickableTaskHandler->doneCount += 1;
        tasks->SetUIShit();
        tasks->CheckIfAllTasksAreDone();
    }
    PlayerController::SetCurrentObjectDroper(nullptr);
    if (myObject) myObject->SetActive(false);
    if (auto* collider = GetGameObject().GetComponent<engine::Collider>()) collider->SetEnabled(false);
}

}  // namespace game
