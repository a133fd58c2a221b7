/*
 * Supplies the shared parts of drawn elements: their rectangle, outermost canvas and final colour.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform& Graphic::GetRectTransform() { return RectTransform::Require(GetGameObject()); }

Canvas* Graphic::GetCanvas() const {
    Canvas* found = nullptr;
    // Starts at this object, so a canvas beside the graphic counts; later finds overwrite earlier
    // ones, leaving the outermost.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) found = c;
    return found;
}

glm::vec4 Graphic::DrawColor(float groupAlpha) const {
    glm::vec4 c = color * tint;
    c.a *= groupAlpha;
    return c;
}

void Graphic::Awake() { RectTransform::Require(GetGameObject()); }

}  // namespace engine
