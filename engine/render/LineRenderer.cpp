/*
 * Keeps the points of a line and works out its width and colour along the way. Indexed reads and
 * writes share one bounds check, which logs the failing operation.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// A negative count empties the list; shrinking drops points from the end and keeps the rest.
void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(count, 0)), glm::vec3(0)); }

bool LineRenderer::CheckIndex(int index, const char* op) const {
    if (index >= 0 && index < PositionCount()) return true;
    Log::Error(std::string("LineRenderer.") + op + " on '" + GetGameObject().Name() + "': index " +
               std::to_string(index) + " is outside 0.." + std::to_string(PositionCount() - 1));
    return false;
}

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
    if (CheckIndex(index, "SetPosition")) positions[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    return CheckIndex(index, "GetPosition") ? positions[static_cast<size_t>(index)] : glm::vec3(0);
}

float LineRenderer::WidthAt(float t) const {
    // The multiplier applies after blending: widths 0.1 to 0.3 with multiplier 2 give 0.4 at t =
    // 0.5.
    return (startWidth + (endWidth - startWidth) * std::clamp(t, 0.0f, 1.0f)) * widthMultiplier;
}

glm::vec4 LineRenderer::ColorAt(float t) const { return glm::mix(startColor, endColor, std::clamp(t, 0.0f, 1.0f)); }

}  // namespace engine
