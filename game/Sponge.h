#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

// Marks the sponge tool object, so the player can hold a typed reference to it.
class Sponge : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Sponge>&) {}
};

}  // namespace game
