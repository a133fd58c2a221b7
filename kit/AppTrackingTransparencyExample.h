#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace kit {

// The tracking-consent plugin's example component. The platform asks no tracking question, so it
// does nothing at creation or start; appTracking reports an answer to the engine analytics.
class AppTrackingTransparencyExample : public engine::Component {
public:
    // Sends "AppTracking" with one entry: the application's version text -> condition.
    void appTracking(bool condition);

    static void Reflect(engine::TypeBuilder<AppTrackingTransparencyExample>& t) {
        t.Op("appTracking", &AppTrackingTransparencyExample::appTracking);
    }
};

}  // namespace kit
