/*
 * Both queries lay the rectangle out first, because ScreenToLocal uses the Transform as it stands,
 * and then share that one conversion from screen to local coordinates.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/ui/RectTransform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform& rect, glm::vec2 screenPoint, const Camera*,
                                                              glm::vec2& localPoint) {
    rect.UpdateLayout();
    return rect.ScreenToLocal(screenPoint, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform& rect, glm::vec2 screenPoint, const Camera*) {
    rect.UpdateLayout();
    glm::vec2 local;
    // ScreenToLocal leaves local unset when it fails, so Contains must come second.
    return rect.ScreenToLocal(screenPoint, local) && rect.rect.Contains(local);
}

}  // namespace engine
