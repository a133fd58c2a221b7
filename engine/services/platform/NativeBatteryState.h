#pragma once

namespace engine {

// The battery state the native-feature plugin reports.
enum class NativeBatteryState {
    Unknown = 0,
    Unplugged = 1,
    Charging = 2,
    Full = 3,
};

}  // namespace engine
