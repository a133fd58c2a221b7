#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/PickupObjectType.h"

namespace game {

// The spot where a misplaced object of the same type belongs.
class SimpleObjectDroper : public engine::Component {
public:
    PickupObjectType myType = PickupObjectType::none;
    engine::Ref<engine::GameObject> myObject;  // the marker: the first child's object, taken at start

    // Bound to the spot's gaze enter and leave events.
    void InstantInteract();
    void InstantNonInteract();
    // Counts the placed object (when its placing move ends).
    void Placed();

    void Start() override;

    static void Reflect(engine::TypeBuilder<SimpleObjectDroper>& t) {
        t.Field("myType", &SimpleObjectDroper::myType)
            .Field("myObject", &SimpleObjectDroper::myObject)
            .Op("InstantInteract", &SimpleObjectDroper::InstantInteract)
            .Op("InstantNonInteract", &SimpleObjectDroper::InstantNonInteract)
            .Op("Placed", &SimpleObjectDroper::Placed);
    }
};

}  // namespace game
