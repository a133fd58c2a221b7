#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "game/IInteractable.h"

namespace game {

// An object that reacts to the gaze through event lists bound in the scene, and, unless it is
// gaze-only, offers the HUD's hand button while it is the target.
class SimpleInteractableObj : public engine::Component, public IInteractable {
public:
    engine::Event<> instantInteractEvent;     // became the target
    engine::Event<> interactEvent;            // hand button pressed while this object offers it
    engine::Event<> instantNonInteractEvent;  // stopped being the target
    bool canSimpleInteract = true;            // false: gaze-only, never offers the hand button

    void Interact() override;
    void NonInteract() override;

    static void Reflect(engine::TypeBuilder<SimpleInteractableObj>& t) {
        t.Field("instantInteractEvent", &SimpleInteractableObj::instantInteractEvent)
            .Field("interactEvent", &SimpleInteractableObj::interactEvent)
            .Field("instantNonInteractEvent", &SimpleInteractableObj::instantNonInteractEvent)
            .Field("canSimpleInteract", &SimpleInteractableObj::canSimpleInteract);
    }
};

}  // namespace game
