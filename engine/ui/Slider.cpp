/*
 * Keeps a number inside a range and moves the fill and handle anchors to match it. A pointer
 * position becomes a fraction of the track, then a value, and reaches Set, which clamps, stores,
 * redraws and last of all notifies, so listeners see the finished state. Changes to the range go
 * through Set as well.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {
namespace {
// Halves go to the even neighbour, as the engine's rounding of slider values does.
float RoundHalfEven(float v) {
    float r = std::round(v);
    // Only exact halves get here: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) =
    // 4.
    if (std::abs(v - std::trunc(v)) == 0.5f) r = 2.0f * std::round(v * 0.5f);
    return r;
}
}  // namespace

float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // std::clamp would let a NaN through, since its comparisons are all false.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // Rounding can leave the range, so the result is clamped to the whole numbers within it: in
    // 0.5 to 2.5, the value 0.5 rounds to 0 and is brought back to 1. The inner max keeps the
    // bounds in the order std::clamp requires.
    if (wholeNumbers) v = std::clamp(RoundHalfEven(v), std::ceil(lo), std::max(std::ceil(lo), std::floor(hi)));
    return v;
}

void Slider::Set(float v, bool notify, float previous) {
    float next = Clamp(v);
    value = next;
    UpdateVisuals();
    if (notify && next != previous) onValueChanged.Invoke(next);
}

float Slider::NormalizedValue() const {
    if (minValue == maxValue) return 0.0f;
    // A range that runs downwards works too: from 10 to 0, the value 8 gives -2 / -10 = 0.2.
    return std::clamp((Value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::SetMinValue(float v) {
    if (v == minValue) return;
    // Read before the limit changes, because Value() clamps to the current range and would hide
    // the move. With 8 in 0 to 10, lowering the maximum to 5 compares 5 with 8 and notifies.
    float before = Value();
    minValue = v;
    Set(before, true, before);
}

void Slider::SetMaxValue(float v) {
    if (v == maxValue) return;
    float before = Value();
    maxValue = v;
    Set(before, true, before);
}

void Slider::SetWholeNumbers(bool on) {
    if (on == wholeNumbers) return;
    float before = Value();
    wholeNumbers = on;
    Set(before, true, before);
}

void Slider::Awake() {
    Selectable::Awake();
    // Stored directly rather than through Set, so waking does not fire onValueChanged.
    value = Clamp(value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    int axis = Axis();
    if (RectTransform* fill = fillRect.Get()) {
        auto* image = fill->GetGameObject().GetComponent<Image>();
        if (image && image->type == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else {
            // Reversed, a fraction of 0.3 fills from 0.7 to 1.
            fill->anchorMin[axis] = Reversed() ? 1.0f - n : 0.0f;
            fill->anchorMax[axis] = Reversed() ? 1.0f : n;
        }
    }
    if (RectTransform* handle = handleRect.Get()) handle->anchorMin[axis] = handle->anchorMax[axis] = Reversed() ? 1.0f - n : n;
}

void Slider::SetFromPointer(glm::vec2 screenPoint) {
    // The track is the rectangle the handle (or else the fill) moves in, or the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.Get()) track = h->ParentRect();
    if (!track)
        if (RectTransform* f = fillRect.Get()) track = f->ParentRect();
    if (!track) track = &RectTransform::Require(GetGameObject());
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, screenPoint, nullptr, local)) return;
    Rect r = track->GetRect();
    int axis = Axis();
    float size = r.Size()[axis];
    if (size <= 0.0f) return;
    // Local coordinates start at the pivot, so the lower edge is subtracted: on a track from -100
    // to 100, a point at 50 gives 150 / 200 = 0.75.
    float n = std::clamp((local[axis] - r.Min()[axis]) / size, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1.0f - n : n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsActiveAndEnabled() && IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    // IsPressed keeps out a drag whose press began while the slider was not interactable.
    if (IsActiveAndEnabled() && IsInteractable() && IsPressed()) SetFromPointer(e.position);
}

}  // namespace engine
