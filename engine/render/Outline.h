#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

// Highlights the object's renderers with a coloured outline while the component is enabled
// (SetEnabled switches the highlight on and off).
class Outline : public Component {
public:
    glm::vec4 outlineColor{1, 1, 1, 1};
    float outlineWidth = 2;  // screen pixels, 0..10

    bool IsHighlighted() const { return IsActiveAndEnabled(); }

    static void Reflect(TypeBuilder<Outline>& t) {
        t.Field("outlineColor", &Outline::outlineColor).Field("outlineWidth", &Outline::outlineWidth);
    }
};

}  // namespace engine
