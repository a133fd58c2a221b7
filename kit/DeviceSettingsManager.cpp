/*
 * Decides which ads may show on the running device. A document passes through Read into
 * deviceSettings, CheckDevice picks the entries that fit the operating system, RunTests compares
 * each with the device's memory, graphics memory and battery, and SetAdsControl writes the outcome
 * into the static AdConstants. Those writes overwrite one another, so the order of entries and of
 * tests decides the final state. Entries for Any OS serve as the fallback when no test has fired.
 */
#include "kit/DeviceSettingsManager.h"

#include "engine/core/Log.h"
#include "engine/services/device/DeviceInfo.h"
#include "kit/AdConstants.h"
#include "kit/DeviceSettingsJson.h"
#include "kit/KitServices.h"

namespace kit {
namespace {

// Overwrites all eight switches and merges nothing, so the set copied last decides each of them.
void CopyIntoShowSwitches(const AdsControl& control) {
    AdConstants::showBannerAd = control.banner;
    AdConstants::showAdaptiveBannerAd = control.adaptiveBanner;
    AdConstants::showNativeBannerAd = control.native;
    AdConstants::showStaticAd = control.staticAd;
    AdConstants::showInterstitialAd = control.interstitialAd;
    AdConstants::showRewardedAd = control.RewardedAd;
    AdConstants::showRewardedInterstitialAd = control.RewardedInterstitialAd;
    AdConstants::showAppOpenAd = control.appOpenAd;
}

void Detected(const std::string& name) { engine::Log::Info("========== " + name + " Detected ============="); }

}  // namespace

std::string DeviceSettingsManager::GetAndroidOSName(const AndroidDevice& androidDevice) { return AndroidOSText(androidDevice.os); }

std::string DeviceSettingsManager::GetIOSOSName(const IOSDevice& iosDevice) { return IOSOSText(iosDevice.os); }

bool DeviceSettingsManager::Read(const std::string& deviceSettingsJson) {
    DeviceSettingsJson::Result result = DeviceSettingsJson::Parse(deviceSettingsJson);
    switch (result.kind) {
        case DeviceSettingsJson::Result::Kind::NoDocument: return false;
        case DeviceSettingsJson::Result::Kind::Invalid:
            engine::Log::Error("device settings JSON not used (" + result.error + "); the ad switches keep their values");
            return false;
        case DeviceSettingsJson::Result::Kind::Document: break;
    }
    // Reached only with a complete document; until here the earlier settings are still in force.
    deviceSettings = std::move(result.settings);
    return true;
}

void DeviceSettingsManager::GetJson(const std::string& deviceSettingsJson) {
    if (Read(deviceSettingsJson)) CheckDevice();
}

void DeviceSettingsManager::GetJsonText(const std::string& deviceSettingsJson) {
    if (!Read(deviceSettingsJson)) return;
    // Calling front on an empty list is undefined, so this case has to leave first.
    if (deviceSettings.androidSettings.empty()) {
        engine::Log::Info("Device settings are: no Android entry");
        return;
    }
    engine::Log::Info(std::string("Device settings are: ") + AndroidOSValueName(deviceSettings.androidSettings.front().os));
}

std::string DeviceSettingsManager::SaveJson(const DeviceSettings& settings) {
    std::string text = DeviceSettingsJson::Write(settings);
    engine::Log::Info("Json String: " + text + "\n ============= Json Ends here ==============");
    return text;
}

bool DeviceSettingsManager::RunTests(const DeviceHardwareSettings& hardware, const std::string& name, bool android) {
    // The readings are taken once, so all three tests judge the same state. The tests do not
    // exclude one another: they run in the order memory, graphics, battery, and a later one that
    // fires overwrites the flags of an earlier one.
    const engine::DeviceInfo& device = KitServices::Device();
    const int memory = device.SystemMemorySize();
    const int graphics = device.GraphicsMemorySize();
    const float battery = device.BatteryLevel();
    bool fired = false;
    // On Android a reading equal to the threshold counts as low, on iOS it does not: with 2048 on
    // both sides only Android fires. The graphics test follows the same rule, while the battery
    // test includes equality on both platforms.
    if (android ? memory <= hardware.threshold_SystemMemory : memory < hardware.threshold_SystemMemory) {
        engine::Log::Info("========== " + name + " Has low Ram than threshold =============");
        SetAdsControl(hardware.onLowMemorySettings);
        fired = true;
    }
    if (android ? graphics <= hardware.threshold_GraphicsMemory : graphics < hardware.threshold_GraphicsMemory) {
        engine::Log::Info("========== " + name + " Has low Graphics than threshold =============");
        SetAdsControl(hardware.onlowGraphicsMemorySettings);
        fired = true;
    }
    // The threshold is a percentage, the level a fraction.
    if (battery <= static_cast<float>(hardware.threshold_BatteryLevel) / 100.0f) {
        // A threshold of 20 becomes 0.2, so a level of 0.15 gets here and 0.5 does not.
        engine::Log::Info("========== " + name + " Has low Battery than threshold =============");
        SetAdsControl(hardware.onLowBatterySettings);
        fired = true;
    }
    return fired;
}

void DeviceSettingsManager::CheckDevice() {
    const std::string os = KitServices::Device().OperatingSystem();
    switch (deviceSettings.platform) {
        case DeviceType::Android: {
            // Copies: a test's SetAdsControl never changes the list, but the entries stay put.
            const std::vector<AndroidDevice> entries = deviceSettings.androidSettings;
            if (entries.empty()) return;
            bool fired = false;
            for (const AndroidDevice& entry : entries) {
                const std::string text = GetAndroidOSName(entry);
                // A substring search, since the system's string may carry more than the version:
                // "Android OS 10 / API-29" contains "Android OS 10".
                if (text.empty() || os.find(text) == std::string::npos) continue;
                Detected(text);
                currentAndroidDevice = entry;
                // RunTests stands left of the || on purpose: the other way round, one fired entry
                // would keep all later matches from being tested.
                fired = RunTests(entry.deviceHardware, text, true) || fired;
            }
            // An entry that matched without any test firing does not stop the fallback; only a
            // fired test does.
            if (fired) return;
            for (const AndroidDevice& entry : entries) {
                if (entry.os != AndroidOS::Any) continue;
                currentAndroidDevice = entry;
                RunTests(entry.deviceHardware, AndroidOSValueName(entry.os), true);
            }
            return;
        }
        case DeviceType::Ios: {
            const std::vector<IOSDevice> entries = deviceSettings.iosSettings;
            if (entries.empty()) return;
            bool fired = false;
            for (const IOSDevice& entry : entries) {
                const std::string text = GetIOSOSName(entry);
                // Unlike on Android, entries for Any take part in this first pass, in their place
                // in the list, because they are exempt from the text search.
                if (entry.os != IOSOS::Any && os.find(text) == std::string::npos) continue;
                Detected(text);
                currentIosDevice = entry;
                fired = RunTests(entry.deviceHardware, text, false) || fired;
            }
            if (fired) return;
            for (const IOSDevice& entry : entries) {
                if (entry.os != IOSOS::Any) continue;
                currentIosDevice = entry;
                RunTests(entry.deviceHardware, IOSOSValueName(entry.os), false);
            }
            return;
        }
    }
}

void DeviceSettingsManager::SetAdsControl(const DeviceLowMemorySettings& lowmemorySettings) {
    AdConstants::isLowEndDevice = lowmemorySettings.lowEndDevice;
    AdConstants::limitAds = lowmemorySettings.limitAds;
    // With both flags set, the limited set is copied second and wins: a banner switched on by the
    // low-end set and off by the limited one ends up off. With neither set, the show switches stay
    // as they were.
    if (lowmemorySettings.lowEndDevice) CopyIntoShowSwitches(deviceSettings.lowEndDeviceSettings);
    if (AdConstants::limitAds) CopyIntoShowSwitches(deviceSettings.limitadsettings);
}

// Runs no device test; a later SetAdsControl with a flag set replaces these switches again.
void DeviceSettingsManager::ApplyLowMemorySettings() { CopyIntoShowSwitches(deviceSettings.lowMemorySettings); }

}  // namespace kit
