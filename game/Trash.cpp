#include "game/Trash.h"

#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "game/Dustbin.h"
#include "game/PlayerController.h"
#include "game/SoundManager.h"
#include "game/TaskSystemHandler.h"

namespace game {

void Trash::PickMe() {
    if (isPicked) return;
    Dustbin* dustbin = PlayerController::MyDustbin();
    if (!dustbin || !dustbin->isPickedUp) return;
    // Collecting without a task system to count it would lose the count; the item stays for later.
    TaskSystemHandler* tasks =
        TaskSystemHandler::ReadyToCount(TaskType::Trash, "Trash '" + GetGameObject().Name() + "'", "collected");
    if (!tasks) return;

    SoundManager::Instance()->PlaySound(SoundName::Pickup, nullptr);
    // Marked before the refresh, so that the new hints leave it out.
    isPicked = true;
    tasks->trashTaskHandler->doneCount++;
    tasks->SetUIShit();
    tasks->CheckIfAllTasksAreDone();

    engine::Transform& t = GetTransform();
    engine::Tweens::Scale(t, glm::vec3(0.0f), 0.3f);
    engine::Tweens::Move(t, dustbin->GetTransform().Position(), 0.5f);
}

}  // namespace game
