#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

// Event lists for the raw pointer moments of an element: pressed, released (wherever the
// pointer is then) and clicked. Unlike a button it does not look at interactable; a canvas
// group that blocks no raycasts still keeps the pointer from reaching it.
class EventTrigger final : public Component, public PointerHandler {
public:
    Event<> pointerDown;
    Event<> pointerUp;
    Event<> pointerClick;

    static void Reflect(TypeBuilder<EventTrigger>& t) {
        t.Field("pointerDown", &EventTrigger::pointerDown)
            .Field("pointerUp", &EventTrigger::pointerUp)
            .Field("pointerClick", &EventTrigger::pointerClick);
    }

    int PointerEvents() const override { return Down | Up | Click; }
    void OnPointerDown(const PointerEventData&) override { pointerDown.Invoke(); }
    void OnPointerUp(const PointerEventData&) override { pointerUp.Invoke(); }
    void OnPointerClick(const PointerEventData&) override { pointerClick.Invoke(); }
};

}  // namespace engine
