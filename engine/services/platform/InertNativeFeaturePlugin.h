#pragma once
#include "engine/services/CallLog.h"
#include "engine/services/platform/NativeFeaturePlugin.h"

namespace engine {

// This platform has none of the native features: nothing is shown, shared or stored; getters
// give "", 0, false, 0 and Unknown, and savers false. Calls are recorded, and nothing is logged
// here (the caller writes its own not-supported line).
class InertNativeFeaturePlugin : public NativeFeaturePlugin {
public:
    bool IsSupported() const override { return false; }

    void ShowAlert(std::string_view title, std::string_view message) override;
    void ShowAlertConfirmation(std::string_view title, std::string_view message) override;
    void ShareMessage(std::string_view title, std::string_view url) override;
    NativeBatteryState GetBatteryStatus() override;
    float GetBatteryLevel() override;
    std::string ICloudGetValue(std::string_view key) override;
    bool ICloudSaveValue(std::string_view key, std::string_view value) override;
    int ICloudGetIntValue(std::string_view key) override;
    bool ICloudSaveIntValue(std::string_view key, int value) override;
    bool ICloudGetBoolValue(std::string_view key) override;
    bool ICloudSaveBoolValue(std::string_view key, bool value) override;

    const CallLog& Calls() const { return calls; }

private:
    CallLog calls;
};

}  // namespace engine
