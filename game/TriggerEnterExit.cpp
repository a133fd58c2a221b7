/*
 * Filters trigger contacts by tag and fires the matching event; entry and exit have separate tags
 * but share contactObject.
 */
#include "game/TriggerEnterExit.h"

namespace game {

void TriggerEnterExit::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.GetGameObject();
    if (!object.CompareTag(EnterTag)) return;
    // Stored before the event fires, so that its listeners can read which object made the contact.
    contactObject = engine::Ref<engine::GameObject>(&object);
    TagEnterEvent.Invoke();
}

void TriggerEnterExit::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& object = other.GetGameObject();
    if (!object.CompareTag(ExitTag)) return;
    contactObject = engine::Ref<engine::GameObject>(&object);
    TagExitEvent.Invoke();
}

}  // namespace game
