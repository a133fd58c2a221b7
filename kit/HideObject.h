#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace kit {

// Switches its own object off when asked; bound to a button or another scene event.
class HideObject : public engine::Component {
public:
    void Hide();

    static void Reflect(engine::TypeBuilder<HideObject>& t) { t.Op("Hide", &HideObject::Hide); }
};

}  // namespace kit
