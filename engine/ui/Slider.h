#pragma once
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A value between minValue and maxValue set by pressing and dragging along the slider. The value
// is always inside the range (and whole with wholeNumbers); onValueChanged fires only when the
// value really changes, and never from SetValueWithoutNotify.
class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;

    static void Reflect(TypeBuilder<Slider>& t) {
        t.Inherit<Selectable>()
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect)
            .Field("direction", &Slider::direction)
            .Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("value", &Slider::value)
            .Field("onValueChanged", &Slider::onValueChanged)
            .Op("SetValue", &Slider::SetValue);
    }

    float Value() const { return Clamp(value); }
    void SetValue(float v) { Set(v, true, Value()); }
    void SetValueWithoutNotify(float v) { Set(v, false, Value()); }
    // 0..1 across the range; 0 when the range is empty.
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    bool WholeNumbers() const { return wholeNumbers; }
    // Changing the range or wholeNumbers re-clamps the value, which notifies when it moved.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

    int PointerEvents() const override { return Down | Up | Drag; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

    void Awake() override;

private:
    float Clamp(float v) const;
    // Stores the clamped value; notifies when it differs from `previous`, the value before.
    void Set(float v, bool notify, float previous);
    void SetFromPointer(glm::vec2 screenPoint);
    void UpdateVisuals();
    int Axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;
};

}  // namespace engine
