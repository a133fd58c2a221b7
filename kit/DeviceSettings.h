#pragma once
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace kit {

// Which device list a device is judged by.
enum class DeviceType { Android = 0, Ios = 1 };

// Android versions of a device entry; Any marks a fallback entry.
enum class AndroidOS {
    Any = 0,
    Android_5_0 = 1,
    Android_5_1 = 2,
    Android_6_0 = 3,
    Android_7_0 = 4,
    Android_7_1 = 5,
    Android_8_0 = 6,
    Android_8_1 = 7,
    Android_9_0 = 8,
    Android_10 = 9,
    Android_11 = 10,
    Android_12 = 11,
};

// iOS versions of a device entry; Any marks a fallback entry.
enum class IOSOS { Any = 0, IOS_11 = 1, IOS_12 = 2, IOS_13 = 3, IOS_14 = 4, IOS_15 = 5 };

// One show switch per ad format, copied into AdConstants' show switches in this order.
struct AdsControl {
    bool banner = false;
    bool adaptiveBanner = false;
    bool native = false;
    bool staticAd = false;
    bool interstitialAd = false;
    bool RewardedAd = false;
    bool RewardedInterstitialAd = false;
    bool appOpenAd = false;

    bool operator==(const AdsControl&) const = default;

    static void Reflect(engine::TypeBuilder<AdsControl>& t) {
        t.Field("banner", &AdsControl::banner)
            .Field("adaptiveBanner", &AdsControl::adaptiveBanner)
            .Field("native", &AdsControl::native)
            .Field("staticAd", &AdsControl::staticAd)
            .Field("interstitialAd", &AdsControl::interstitialAd)
            .Field("RewardedAd", &AdsControl::RewardedAd)
            .Field("RewardedInterstitialAd", &AdsControl::RewardedInterstitialAd)
            .Field("appOpenAd", &AdsControl::appOpenAd);
    }
};

// The flags one threshold applies when its test fires.
struct DeviceLowMemorySettings {
    bool lowEndDevice = false;  // mark the device low-end and copy the low-end switch set
    bool limitAds = false;      // mark the device limited and copy the limited switch set

    bool operator==(const DeviceLowMemorySettings&) const = default;

    static void Reflect(engine::TypeBuilder<DeviceLowMemorySettings>& t) {
        t.Field("lowEndDevice", &DeviceLowMemorySettings::lowEndDevice).Field("limitAds", &DeviceLowMemorySettings::limitAds);
    }
};

// The thresholds of a device entry and the flags each applies.
struct DeviceHardwareSettings {
    int threshold_SystemMemory = 2048;  // megabytes
    DeviceLowMemorySettings onLowMemorySettings;
    int threshold_GraphicsMemory = 512;  // megabytes
    DeviceLowMemorySettings onlowGraphicsMemorySettings;
    int threshold_BatteryLevel = 0;  // percent, 0..100
    DeviceLowMemorySettings onLowBatterySettings;

    bool operator==(const DeviceHardwareSettings&) const = default;

    static void Reflect(engine::TypeBuilder<DeviceHardwareSettings>& t) {
        t.Field("threshold_SystemMemory", &DeviceHardwareSettings::threshold_SystemMemory)
            .Field("onLowMemorySettings", &DeviceHardwareSettings::onLowMemorySettings)
            .Field("threshold_GraphicsMemory", &DeviceHardwareSettings::threshold_GraphicsMemory)
            .Field("onlowGraphicsMemorySettings", &DeviceHardwareSettings::onlowGraphicsMemorySettings)
            .Field("threshold_BatteryLevel", &DeviceHardwareSettings::threshold_BatteryLevel)
            .Field("onLowBatterySettings", &DeviceHardwareSettings::onLowBatterySettings);
    }
};

struct AndroidDevice {
    AndroidOS os = AndroidOS::Any;
    DeviceHardwareSettings deviceHardware;

    bool operator==(const AndroidDevice&) const = default;

    static void Reflect(engine::TypeBuilder<AndroidDevice>& t) {
        t.Field("os", &AndroidDevice::os).Field("deviceHardware", &AndroidDevice::deviceHardware);
    }
};

struct IOSDevice {
    IOSOS os = IOSOS::Any;
    DeviceHardwareSettings deviceHardware;

    bool operator==(const IOSDevice&) const = default;

    static void Reflect(engine::TypeBuilder<IOSDevice>& t) {
        t.Field("os", &IOSDevice::os).Field("deviceHardware", &IOSDevice::deviceHardware);
    }
};

// The device settings in force: device entries per platform and the three switch sets.
struct DeviceSettings {
    DeviceType platform = DeviceType::Android;
    std::vector<AndroidDevice> androidSettings;
    std::vector<IOSDevice> iosSettings;
    AdsControl lowEndDeviceSettings;  // for a device marked low-end
    AdsControl limitadsettings;       // for a device marked limited; wins over the low-end set
    AdsControl lowMemorySettings;     // applied on the low-memory event

    bool operator==(const DeviceSettings&) const = default;

    static void Reflect(engine::TypeBuilder<DeviceSettings>& t) {
        t.Field("platform", &DeviceSettings::platform)
            .Field("androidSettings", &DeviceSettings::androidSettings)
            .Field("iosSettings", &DeviceSettings::iosSettings)
            .Field("lowEndDeviceSettings", &DeviceSettings::lowEndDeviceSettings)
            .Field("limitadsettings", &DeviceSettings::limitadsettings)
            .Field("lowMemorySettings", &DeviceSettings::lowMemorySettings);
    }
};

// Value names as the device-settings JSON writes them ("Android_8_1", "IOS_13", "Ios").
const char* AndroidOSValueName(AndroidOS os);
const char* IOSOSValueName(IOSOS os);
const char* DeviceTypeValueName(DeviceType type);
// The text an operating-system description must contain for an entry to match ("Android OS 8.1",
// "iPhone OS 13"); empty for Any and for a number outside the enumeration.
std::string AndroidOSText(AndroidOS os);
std::string IOSOSText(IOSOS os);

}  // namespace kit
