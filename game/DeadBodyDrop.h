#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/PickupObjectType.h"

namespace game {

// A drop zone where a carried body of the matching type is packed.
class DeadBodyDrop : public engine::Component {
public:
    bool isPlaced = false;  // a body has been placed here; never switched on again
    PickupObjectType myType{};
    engine::Ref<engine::GameObject> myObject;  // the zone's marker

    // Bound to the zone's gaze enter and leave events.
    void InstantInteract();
    void InstantNonInteract();
    // Counts the placed body (called right after the body's PlaceMe).
    void Placed();

    static void Reflect(engine::TypeBuilder<DeadBodyDrop>& t) {
        t.Field("isPlaced", &DeadBodyDrop::isPlaced)
            .Field("myType", &DeadBodyDrop::myType)
            .Field("myObject", &DeadBodyDrop::myObject)
            .Op("InstantInteract", &DeadBodyDrop::InstantInteract)
            .Op("InstantNonInteract", &DeadBodyDrop::InstantNonInteract)
            .Op("Placed", &DeadBodyDrop::Placed);
    }
};

}  // namespace game
