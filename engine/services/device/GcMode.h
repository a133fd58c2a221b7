#pragma once

namespace engine {

// The collector's automatic mode.
enum class GcMode {
    Disabled = 0,  // no automatic collections
    Enabled = 1,
    Manual = 2,    // collections only when asked for
};

}  // namespace engine
