#pragma once
#include "engine/core/Component.h"
#include "engine/services/device/ScreenRect.h"

namespace engine {

class DeviceInfo;

// The screen's safe rectangle (the part no notch, rounded corner or system bar covers), in the
// pixels the interface and the immediate-mode GUI draw in, origin at the bottom left. The
// device reports it against its own screen; where the drawing surface has another size (a
// window, the headless default), the rectangle is scaled onto that surface.
class SafeArea : public Component {
public:
    ScreenRect GetSafeArea() const;
    static ScreenRect Of(const DeviceInfo& device);
};

}  // namespace engine
