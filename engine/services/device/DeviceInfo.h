#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "engine/services/ServiceEvent.h"
#include "engine/services/device/ApplicationInfo.h"
#include "engine/services/device/NetworkReachability.h"
#include "engine/services/device/ScreenOrientation.h"
#include "engine/services/device/ScreenRect.h"

namespace engine {

// Device and application information. Safe from any thread (the ads SDK's callbacks ask for the
// reachability).
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    virtual std::string OperatingSystem() const = 0;  // e.g. "Android OS 12 / API-31 (...)"
    virtual std::string DeviceModel() const = 0;
    virtual int SystemMemorySize() const = 0;     // megabytes
    virtual int GraphicsMemorySize() const = 0;   // megabytes
    virtual float BatteryLevel() const = 0;       // 0..1; -1 when the device cannot tell
    virtual int ScreenWidth() const = 0;          // pixels
    virtual int ScreenHeight() const = 0;         // pixels
    virtual float Dpi() const = 0;
    virtual ScreenOrientation Orientation() const = 0;
    virtual ScreenRect SafeArea() const = 0;      // pixels
    virtual NetworkReachability InternetReachability() const = 0;
    virtual std::string CultureName() const = 0;  // the number format's culture; empty: invariant
    virtual ApplicationInfo Application() const = 0;
    // Identifiers of the installed packages (read by the Android bridge's package manager).
    virtual std::vector<std::string> InstalledPackages() const = 0;

    // The platform's low-memory warning. The operating system's request (SignalLowMemory, from
    // any thread) is taken by the frame loop, which raises LowMemory and the components'
    // OnLowMemory moment on the main thread at its next frame; several requests before that
    // frame make one warning.
    ServiceEvent<>& LowMemory() { return lowMemory; }
    void RaiseLowMemory() { lowMemory.Raise(); }
    void SignalLowMemory() { lowMemoryAsked.store(true); }
    bool TakeLowMemorySignal() { return lowMemoryAsked.exchange(false); }

private:
    ServiceEvent<> lowMemory;
    std::atomic<bool> lowMemoryAsked{false};
};

}  // namespace engine
