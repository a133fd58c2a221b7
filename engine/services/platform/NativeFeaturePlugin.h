#pragma once
#include <string>
#include <string_view>

#include "engine/services/platform/NativeBatteryState.h"

namespace engine {

// The native-feature plugin: the platform's alerts, sharing, battery state and the cloud
// key-value store (iCloud). Where IsSupported() is false every operation does nothing and gives
// the empty answer; the caller decides what to say about it.
class NativeFeaturePlugin {
public:
    virtual ~NativeFeaturePlugin() = default;
    virtual bool IsSupported() const = 0;

    virtual void ShowAlert(std::string_view title, std::string_view message) = 0;
    virtual void ShowAlertConfirmation(std::string_view title, std::string_view message) = 0;
    virtual void ShareMessage(std::string_view title, std::string_view url) = 0;
    virtual NativeBatteryState GetBatteryStatus() = 0;
    virtual float GetBatteryLevel() = 0;  // 0..1
    virtual std::string ICloudGetValue(std::string_view key) = 0;
    virtual bool ICloudSaveValue(std::string_view key, std::string_view value) = 0;
    virtual int ICloudGetIntValue(std::string_view key) = 0;
    virtual bool ICloudSaveIntValue(std::string_view key, int value) = 0;
    virtual bool ICloudGetBoolValue(std::string_view key) = 0;
    virtual bool ICloudSaveBoolValue(std::string_view key, bool value) = 0;
};

}  // namespace engine
