#pragma once
#include "engine/core/Reflection.h"

namespace engine {

// How many particles a playing system emits over time.
struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per game second, >= 0

    static void Reflect(TypeBuilder<EmissionModule>& t) {
        t.Field("enabled", &EmissionModule::enabled).Field("rateOverTime", &EmissionModule::rateOverTime);
    }
};

}  // namespace engine
