/*
 * Forwards gaze changes to scene-bound events and hooks the shared hand button up to
 * interactEvent.
 */
#include "game/SimpleInteractableObj.h"

#include "game/UIHandler.h"

namespace game {

void SimpleInteractableObj::Interact() {
    instantInteractEvent.Invoke();
    if (!canSimpleInteract) return;
    engine::Button* hand = UIHandler::InteractHandBtn();
    if (!hand) return;
    hand->GetGameObject().SetActive(true);
    // The listener holds a reference instead of this, so a press after the object's destruction
    // just withdraws the button.
    engine::Ref<SimpleInteractableObj> self(this);
    hand->onClick.AddListener([self] {
        if (SimpleInteractableObj* me = self.Get()) me->interactEvent.Invoke();
        UIHandler::DisableInteractBtn();
    });
}

void SimpleInteractableObj::NonInteract() { instantNonInteractEvent.Invoke(); }

}  // namespace game
