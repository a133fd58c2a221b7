#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

class Canvas;
class RectTransform;

// Base of the drawn interface elements: a colour over its rectangle, and whether the pointer
// stops on it. Any active, enabled graphic with raycastTarget on takes touches inside its
// rectangle, whatever its colour's alpha.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // r, g, b, a in 0..1
    bool raycastTarget = true;
    // Set by the selectable that uses this graphic to show its state; multiplies color.
    glm::vec4 tint{1.0f, 1.0f, 1.0f, 1.0f};

    static void Reflect(TypeBuilder<Graphic>& t) {
        t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }

    RectTransform& GetRectTransform();
    Canvas* GetCanvas() const;  // the root canvas above, or null
    // The colour to draw with under a group alpha (0..1).
    glm::vec4 DrawColor(float groupAlpha = 1.0f) const;

    void Awake() override;

protected:
    Graphic() = default;
};

}  // namespace engine
