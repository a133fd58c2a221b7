/*
 * Keeps an image's fill share within range.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// NaN is tested first because its comparisons are false, so clamping would let it through.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

float Image::FillAmount() const { return Clamp01(fillAmount); }

void Image::SetFillAmount(float amount) { fillAmount = Clamp01(amount); }

void Image::Awake() {
    Graphic::Awake();
    fillAmount = Clamp01(fillAmount);
}

}  // namespace engine
