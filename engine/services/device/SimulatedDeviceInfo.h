#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/services/device/DeviceFacts.h"
#include "engine/services/device/DeviceInfo.h"

namespace engine {

// Device information of this platform: a device profile's facts, or this machine's. On this
// machine battery and reachability are read afresh on every question; the setters override any
// fact from then on (the headless driver and tests pull the network or drain the battery).
class SimulatedDeviceInfo : public DeviceInfo {
public:
    // This machine.
    explicit SimulatedDeviceInfo(ApplicationInfo application = {});
    // Fixed facts, as from a profile.
    explicit SimulatedDeviceInfo(DeviceFacts facts, ApplicationInfo application = {});
    // The profile in file; a profile that cannot be used is logged (DeviceProfile::Load) and
    // this machine serves, with the line "device profile <file> not used: this machine's own
    // information serves".
    static std::unique_ptr<SimulatedDeviceInfo> FromProfile(const std::filesystem::path& file,
                                                            ApplicationInfo application = {});

    bool FromMachine() const { return machine; }
    std::string ProfileName() const;

    std::string OperatingSystem() const override;
    std::string DeviceModel() const override;
    int SystemMemorySize() const override;
    int GraphicsMemorySize() const override;
    float BatteryLevel() const override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    float Dpi() const override;
    ScreenOrientation Orientation() const override;
    ScreenRect SafeArea() const override;
    NetworkReachability InternetReachability() const override;
    std::string CultureName() const override;
    ApplicationInfo Application() const override;
    std::vector<std::string> InstalledPackages() const override;

    void SetBatteryLevel(float level);
    void SetInternetReachability(NetworkReachability reachability);
    // The window's size; the safe area becomes the whole screen.
    void SetScreen(int width, int height, float dpi);
    void SetOrientation(ScreenOrientation orientation);
    void SetSafeArea(ScreenRect area);
    void SetInstalledPackages(std::vector<std::string> packages);

private:
    mutable std::mutex mutex;
    DeviceFacts facts;
    ApplicationInfo application;
    bool machine = false;
    std::optional<float> batteryOverride;
    std::optional<NetworkReachability> reachabilityOverride;
};

}  // namespace engine
