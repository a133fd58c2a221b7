/*
 * Forwards static calls to the platform's native-feature plugin and keeps no state of its own.
 * Every call passes through Native, which looks the plugin up afresh and logs an error where it is
 * unsupported. Results are handed back as they come, except the battery state, which is translated
 * into this class's own enum.
 */
#include "kit/iOSPlugin.h"

#include "engine/core/Log.h"
#include "engine/services/platform/NativeFeaturePlugin.h"
#include "kit/KitServices.h"

namespace kit {
namespace {

// The platform's plugin; where it has none, the call is named as unsupported first.
engine::NativeFeaturePlugin& Native() {
    engine::NativeFeaturePlugin& plugin = KitServices::NativeFeatures();
    // The check only logs. The plugin is returned either way, so the call still reaches it and its
    // own answer goes back to the caller.
    if (!plugin.IsSupported()) engine::Log::Error(iOSPlugin::NOT_SUPPORTED);
    return plugin;
}

}  // namespace

void iOSPlugin::ShowAlert(const std::string& title, const std::string& message) { Native().ShowAlert(title, message); }

void iOSPlugin::ShowAlertConfirmation(const std::string& title, const std::string& message) {
    Native().ShowAlertConfirmation(title, message);
}

void iOSPlugin::ShareMessage(const std::string& title, const std::string& url) { Native().ShareMessage(title, url); }

iOSPlugin::BatteryStatus iOSPlugin::GetBatteryStatus() {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a newly added state. Unknown, or a value outside the list, ends at the return below.
    switch (Native().GetBatteryStatus()) {
        case engine::NativeBatteryState::Unplugged: return BatteryStatus::UIDeviceBatteryStateUnplugged;
        case engine::NativeBatteryState::Charging: return BatteryStatus::UIDeviceBatteryStateCharging;
        case engine::NativeBatteryState::Full: return BatteryStatus::UIDeviceBatteryStateFull;
        case engine::NativeBatteryState::Unknown: break;
    }
    return BatteryStatus::UIDeviceBatteryStateUnknown;
}

// The number is passed on without being clamped to a range here.
float iOSPlugin::GetBatteryLevel() { return Native().GetBatteryLevel(); }

// Text, int and bool values each have their own pair of plugin calls. Nothing here records which
// kind a key was saved as, so the caller has to keep track.
std::string iOSPlugin::iCloudGetValue(const std::string& key) { return Native().ICloudGetValue(key); }

bool iOSPlugin::iCloudSaveValue(const std::string& key, const std::string& value) {
    return Native().ICloudSaveValue(key, value);
}

int iOSPlugin::iCloudGetIntValue(const std::string& key) { return Native().ICloudGetIntValue(key); }

bool iOSPlugin::iCloudSaveIntValue(const std::string& key, int value) { return Native().ICloudSaveIntValue(key, value); }

bool iOSPlugin::iCloudGetBoolValue(const std::string& key) { return Native().ICloudGetBoolValue(key); }

bool iOSPlugin::iCloudSaveBoolValue(const std::string& key, bool value) { return Native().ICloudSaveBoolValue(key, value); }

}  // namespace kit
