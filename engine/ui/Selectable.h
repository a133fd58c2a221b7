#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

// The tints a selectable gives its target graphic in each state.
struct ColorBlock {
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    static void Reflect(TypeBuilder<ColorBlock>& t) {
        t.Field("normalColor", &ColorBlock::normalColor)
            .Field("pressedColor", &ColorBlock::pressedColor)
            .Field("disabledColor", &ColorBlock::disabledColor);
    }
};

// Base of the controls a person presses: buttons, sliders, text fields. A control that is not
// interactable (itself, or through a canvas group above it) still stops the pointer but does
// nothing with it.
class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // tinted to show the state; the object's own graphic by default
    ColorBlock colors;

    static void Reflect(TypeBuilder<Selectable>& t) {
        t.Field("interactable", &Selectable::interactable)
            .Field("targetGraphic", &Selectable::targetGraphic)
            .Field("colors", &Selectable::colors)
            .Op("SetInteractable", &Selectable::SetInteractable);
    }

    void SetInteractable(bool on) { interactable = on; }
    // Its own flag and every canvas group above it allow interaction.
    bool IsInteractable() const;
    // A press that began on it has not ended yet.
    bool IsPressed() const { return pressed; }
    // Tints the target graphic for the current state.
    void UpdateVisual();
    // The same, when the caller knows whether the canvas groups above allow interaction.
    void UpdateVisual(bool groupsAllow);

    int PointerEvents() const override { return Down | Up; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void Awake() override;
    void OnDisable() override;

protected:
    Selectable() = default;

private:
    bool pressed = false;
};

}  // namespace engine
