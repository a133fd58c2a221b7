#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

// Marks the mop tool object, so the player can hold a typed reference to it.
class Mop : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Mop>&) {}
};

}  // namespace game
