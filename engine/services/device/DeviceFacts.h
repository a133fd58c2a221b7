#pragma once
#include <string>
#include <vector>

#include "engine/services/device/NetworkReachability.h"
#include "engine/services/device/ScreenOrientation.h"
#include "engine/services/device/ScreenRect.h"

namespace engine {

// Everything device information reports, in one record: read from this machine or from a
// device profile.
struct DeviceFacts {
    std::string profileName;       // empty for this machine
    std::string operatingSystem;   // e.g. "Android OS 12 / API-31 (SP1A.210812.016)"
    std::string deviceModel;
    int systemMemoryMB = 0;
    int graphicsMemoryMB = 0;
    float batteryLevel = -1;       // 0..1; -1 when the device cannot tell
    int screenWidth = 1280;        // pixels
    int screenHeight = 720;        // pixels
    float dpi = 96;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    ScreenRect safeArea{0, 0, 1280, 720};
    NetworkReachability internetReachability = NetworkReachability::NotReachable;
    std::string cultureName;       // e.g. "de-DE"; empty: the invariant culture
    std::vector<std::string> installedPackages;  // package identifiers, in install order
};

}  // namespace engine
