#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

// A trash item, collected into the dustbin tool with the hand button.
class Trash : public engine::Component {
public:
    bool isPicked = false;  // collected; final

    // Bound to the item's interact event.
    void PickMe();

    static void Reflect(engine::TypeBuilder<Trash>& t) {
        t.Field("isPicked", &Trash::isPicked).Op("PickMe", &Trash::PickMe);
    }
};

}  // namespace game
