/*
 * Makes the zone under the player's gaze the current one, which DeadBody::PlaceMe reads as its
 * target. Placed clears that slot, as does the gaze leaving, so it has to run after PlaceMe.
 */
#include "game/DeadBodyDrop.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/PlayerController.h"
#include "game/TaskSystemHandler.h"

namespace game {

void DeadBodyDrop::InstantInteract() { PlayerController::SetCurrentBodyDroper(this); }

void DeadBodyDrop::InstantNonInteract() { PlayerController::SetCurrentBodyDroper(nullptr); }

void DeadBodyDrop::Placed() {
    engine::Log::Info("Is it here?");
    // A null result skips only the counting; the zone is still released and its marker hidden.
    if (TaskSystemHandler* tasks = TaskSystemHandler::ReadyToCount(
            TaskType::Deadbody, "DeadBodyDrop '" + GetGameObject().Name() + "'", "counted")) {
        tasks->deadbodyTaskHandler->doneCount++;
        tasks->SetUIShit();
        tasks->CheckIfAllTasksAreDone();
    }
    PlayerController::SetCurrentBodyDroper(nullptr);
    if (myObject) myObject->SetActive(false);
}

}  // namespace game
