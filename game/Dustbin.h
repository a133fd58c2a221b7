#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

// Marks the dustbin tool; trash is collected only while it is out.
class Dustbin : public engine::Component {
public:
    bool isPickedUp = false;  // the tool is out (set by the tool wheel's entries)

    static void Reflect(engine::TypeBuilder<Dustbin>& t) { t.Field("isPickedUp", &Dustbin::isPickedUp); }
};

}  // namespace game
