#pragma once

namespace engine::consent {

// Where a test device pretends to be.
enum class DebugGeography {
    Disabled = 0,
    EEA = 1,     // inside the European Economic Area
    NotEEA = 2,  // outside it
};

}  // namespace engine::consent
