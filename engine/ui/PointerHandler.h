#pragma once
#include <glm/glm.hpp>

namespace engine {

// One pointer event as the interface's event system delivers it; positions in screen pixels.
struct PointerEventData {
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};  // where the current press began
    glm::vec2 delta{0.0f};          // movement since the previous frame
};

// Implemented by components that take pointer events. The event system sends an event to the
// nearest object at or above the touched element that has an enabled handler for it, and there
// to every such handler in component order.
class PointerHandler {
public:
    enum Kind : int { Down = 1, Up = 2, Click = 4, Drag = 8 };

    virtual ~PointerHandler() = default;
    // The kinds this handler takes, as a mask of Kind.
    virtual int PointerEvents() const = 0;
    virtual void OnPointerDown(const PointerEventData&) {}
    // Sent to the pressed object when the press ends, wherever the pointer is then.
    virtual void OnPointerUp(const PointerEventData&) {}
    // A press and its release over the same object.
    virtual void OnPointerClick(const PointerEventData&) {}
    // Every frame in which a press that began here moves.
    virtual void OnDrag(const PointerEventData&) {}
};

}  // namespace engine
