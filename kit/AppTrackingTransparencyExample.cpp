/*
 * Turns a yes/no answer into one analytics event keyed by the application version, the answer
 * going out as text, not a boolean.
 */
#include "kit/AppTrackingTransparencyExample.h"

#include "engine/services/analytics/EngineAnalytics.h"
#include "engine/services/device/DeviceInfo.h"
#include "kit/KitServices.h"

namespace kit {

void AppTrackingTransparencyExample::appTracking(bool condition) {
    const std::string version = KitServices::Device().Application().version;
    KitServices::Engine().CustomEvent("AppTracking", {{version, std::string(condition ? "true" : "false")}});
}

}  // namespace kit
