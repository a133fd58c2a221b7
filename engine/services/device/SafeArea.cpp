#include "engine/services/device/SafeArea.h"

#include "engine/core/Input.h"
#include "engine/services/Services.h"
#include "engine/services/device/DeviceInfo.h"

namespace engine {

ScreenRect SafeArea::GetSafeArea() const { return Of(Services::Current().Device()); }

ScreenRect SafeArea::Of(const DeviceInfo& device) {
    const ScreenRect area = device.SafeArea();
    const glm::vec2 surface = Input::ScreenSize();
    const int width = device.ScreenWidth(), height = device.ScreenHeight();
    // A device that reports no screen of its own gives nothing to scale from.
    const float sx = width > 0 ? surface.x / static_cast<float>(width) : 1.0f;
    const float sy = height > 0 ? surface.y / static_cast<float>(height) : 1.0f;
    return ScreenRect{area.x * sx, area.y * sy, area.width * sx, area.height * sy};
}

}  // namespace engine
