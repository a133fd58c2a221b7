#pragma once
#include <string>

namespace kit {

// The bridge to the native iOS feature plugin: alerts, sharing, the battery and the iCloud
// key-value store, through the platform's native-feature plugin. Where the platform has none
// (Android, this machine) every call writes NOT_SUPPORTED as an error and gives the empty answer.
class iOSPlugin {
public:
    iOSPlugin() = delete;

    enum class BatteryStatus {
        UIDeviceBatteryStateUnknown = 0,
        UIDeviceBatteryStateUnplugged = 1,
        UIDeviceBatteryStateCharging = 2,
        UIDeviceBatteryStateFull = 3,
    };

    static constexpr const char* NOT_SUPPORTED = "not supported on this platform";

    static void ShowAlert(const std::string& title, const std::string& message);
    static void ShowAlertConfirmation(const std::string& title, const std::string& message);
    static void ShareMessage(const std::string& title, const std::string& url);
    static BatteryStatus GetBatteryStatus();
    static float GetBatteryLevel();  // 0..1
    static std::string iCloudGetValue(const std::string& key);
    static bool iCloudSaveValue(const std::string& key, const std::string& value);
    static int iCloudGetIntValue(const std::string& key);
    static bool iCloudSaveIntValue(const std::string& key, int value);
    static bool iCloudGetBoolValue(const std::string& key);
    static bool iCloudSaveBoolValue(const std::string& key, bool value);
};

}  // namespace kit
