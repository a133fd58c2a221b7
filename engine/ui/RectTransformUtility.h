#pragma once
#include <glm/glm.hpp>

namespace engine {

class Camera;
class RectTransform;

// Screen points against interface rectangles. Canvases are screen-space overlays, which need no
// camera: pass null (a camera given is not used).
class RectTransformUtility {
public:
    // The screen point (pixels, origin bottom left) in the rectangle's local coordinates, whose
    // origin is its pivot. False when the rectangle is seen edge on or is scaled to nothing.
    static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                                   glm::vec2& localPoint);
    // The point lies in the rectangle: lower and left edges in, upper and right edges out.
    static bool RectangleContainsScreenPoint(RectTransform& rect, glm::vec2 screenPoint, const Camera* camera = nullptr);
};

}  // namespace engine
