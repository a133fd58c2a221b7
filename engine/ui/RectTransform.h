#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class UiEventSystem;

// Where an interface element sits inside its parent's rectangle. The anchors pick a point or a
// span of the parent's rectangle, the pivot is this rectangle's own origin, and the object's
// Transform carries the result: after every layout its local position is the pivot in the
// parent's local coordinates (whose origin is the parent's pivot), in pixels. A root canvas is
// the whole screen, so world positions under it are screen pixels (origin bottom left).
//
// The fields win when both changed (so a scene file's "position" of an interface object is
// replaced by its anchoredPosition); a Transform moved by other code (a tween, SetParent) is
// taken over into anchoredPosition at the next layout. Layout runs when the rectangle wakes, in
// the interface pass at the end of every frame, in the hit test of a press or a release (before
// Update), and whenever one of the placement queries below is asked; a rectangle that wakes under
// a list held by a VerticalLayoutGroup::Batch waits for the first of these after the batch.
class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};      // 0..1 of the parent's rectangle
    glm::vec2 anchorMax{0.5f, 0.5f};      // 0..1 of the parent's rectangle
    glm::vec2 pivot{0.5f, 0.5f};          // 0..1 of this rectangle
    glm::vec2 anchoredPosition{0.0f};     // pixels from the anchors' reference point to the pivot
    glm::vec2 sizeDelta{100.0f, 100.0f};  // pixels added to the span between the anchors

    static void Reflect(TypeBuilder<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }

    // The object's rectangle, adding one when it has none.
    static RectTransform& Require(GameObject& object);

    // This rectangle in its local coordinates: (-pivot * size, size).
    Rect GetRect();
    // The pivot in the parent's local coordinates, as the Transform carries it.
    glm::vec2 LocalPosition();
    // Moves the pivot to a point of the parent's local coordinates (changes anchoredPosition).
    void SetLocalPosition(glm::vec2 position);
    // Corners in screen pixels: lower left, upper left, upper right, lower right.
    void GetWorldCorners(glm::vec3 (&corners)[4]);
    // The smallest screen rectangle around the corners, in pixels.
    Rect ScreenRect();
    // The centre of the rectangle in screen pixels.
    glm::vec2 ScreenCenter();

    // The parent's rectangle, or null at a root canvas or under an object that has none.
    RectTransform* ParentRect() const;
    // The outermost canvas above (or on) this object, or null.
    Canvas* RootCanvas() const;
    // Places this rectangle and every rectangle above it from their fields now.
    void UpdateLayout();

    void Awake() override;

private:
    friend class UiEventSystem;
    friend class RectTransformUtility;
    bool IsScreenRoot() const;
    // Places this rectangle, then lets a layout group on the object place its children's fields.
    void LayoutIn(const Rect& parentRect);
    void LayoutAsScreen(glm::vec2 screenSize);
    // The same without the layout group (the interface pass places the children as it meets
    // them); `t` is the object's Transform, which the pass has at hand.
    void PlaceIn(const Rect& parentRect, Transform& t);
    void PlaceAsScreen(glm::vec2 screenSize);
    void Place(glm::vec2 reference, Transform& t);
    void ArrangeChildren();  // a layout group on this object places the children's fields
    // A screen point in local coordinates, without laying out first; false when the rectangle
    // is seen edge on or has no area.
    bool ScreenToLocal(glm::vec2 screenPoint, glm::vec2& local) const;
    glm::vec2 LocalToScreen(glm::vec2 local) const;

    Rect rect;                  // from the last layout
    glm::vec2 written{0.0f};    // the local position the last layout gave the Transform
    bool placed = false;
};

}  // namespace engine
