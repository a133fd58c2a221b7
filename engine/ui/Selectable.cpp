/*
 * Turns the pressed state, the control's own flag and the canvas groups above it into one tint on
 * the target graphic. Pointer events and disabling refresh the tint at once; the overload taking
 * groupsAllow serves a caller that already knows the groups' answer.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::StateAt(GetGameObject()).interactable; }

void Selectable::UpdateVisual() {
    if (targetGraphic) UpdateVisual(CanvasGroup::StateAt(GetGameObject()).interactable);
}

void Selectable::UpdateVisual(bool groupsAllow) {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Disabled wins over pressed, so a control switched off in mid-press shows disabledColor while
    // pressed is still true.
    const glm::vec4& want = !interactable || !groupsAllow ? colors.disabledColor
                            : pressed                     ? colors.pressedColor
                                                          : colors.normalColor;
    // The interface pass asks every frame; an unchanged tint is not written again.
    if (g->tint != want) g->tint = want;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    // A press on a control that is not interactable is not remembered, even if it becomes
    // interactable before the release.
    pressed = IsInteractable();
    UpdateVisual();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed = false;
    UpdateVisual();
}

void Selectable::Awake() {
    RectTransform::Require(GetGameObject());
    if (!targetGraphic) targetGraphic = GetGameObject().GetComponent<Graphic>();
    UpdateVisual();
}

void Selectable::OnDisable() {
    // A disabled component is sent no pointer events, so a later release would not clear this.
    pressed = false;
    UpdateVisual();
}

}  // namespace engine
