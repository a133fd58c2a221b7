#include "game/Trash.h"

#include "engine/core/Log.h"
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
    TaskSystemHandler* tasks = TaskSystemHandler::Instance.Get();
    if (!tasks || !tasks->trashTaskHandler) {
        // Collecting without a live task system would lose the count; the item stays for later.
        engine::Log::Error("Trash '" + GetGameObject().Name() + "': no task system to count it");
        return;
    }

    SoundManager::Instance()->PlaySound(SoundName::Pickup, nullptr);
    tasks->trashTaskHandler->doneCount++;
    tasks->SetUIShit();
    tasks->CheckIfAllTasksAreDone();
    isPicked = true;

    engine::Transform& t = GetTransform();
    engine::Tweens::Scale(t, glm::vec3(0.0f), 0.3f);
    engine::Tweens::Move(t, dustbin->GetTransform().Position(), 0.5f);
}

}  // namespace game
