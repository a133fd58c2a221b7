#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A control that fires onClick once when a press that began on it is released over it, while
// it is active and interactable.
class Button final : public Selectable {
public:
    Event<> onClick;

    static void Reflect(TypeBuilder<Button>& t) { t.Inherit<Selectable>().Field("onClick", &Button::onClick); }

    int PointerEvents() const override { return Down | Up | Click; }
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace engine
