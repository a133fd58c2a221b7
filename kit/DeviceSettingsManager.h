#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "kit/DeviceSettings.h"

namespace kit {

// Device tiering: judges the running device against the device-settings JSON and turns the
// verdict into AdConstants' show switches and its low-end and limit flags. Sits on the template
// "RemoteDeviceSettings", which the ad controller creates as its child. Main thread only.
class DeviceSettingsManager : public engine::Component {
public:
    static constexpr const char* TemplateName = "RemoteDeviceSettings";

    DeviceSettings deviceSettings;  // in force: the template's values, replaced by GetJson

    // Reads the document into deviceSettings and evaluates the device. An empty text changes
    // nothing; a document that cannot be used is logged with the reason and changes nothing.
    void GetJson(const std::string& deviceSettingsJson);
    // Copies the low-memory switch set into the show switches; the flags stay.
    void ApplyLowMemorySettings();
    // Evaluates the device against deviceSettings.
    void CheckDevice();
    // Applies one flag pair: both flags are overwritten, then the low-end and limited sets copied.
    void SetAdsControl(const DeviceLowMemorySettings& lowmemorySettings);
    // Reads the document as GetJson does, without evaluating, and logs the first Android entry.
    void GetJsonText(const std::string& deviceSettingsJson);

    // The entries the evaluation worked on last.
    const AndroidDevice& CurrentAndroidDevice() const { return currentAndroidDevice; }
    const IOSDevice& CurrentIosDevice() const { return currentIosDevice; }

    static void Reflect(engine::TypeBuilder<DeviceSettingsManager>& t) {
        t.Field("deviceSettings", &DeviceSettingsManager::deviceSettings)
            .Op("GetJson", &DeviceSettingsManager::GetJson)
            .Op("ApplyLowMemorySettings", &DeviceSettingsManager::ApplyLowMemorySettings);
    }

private:
    // Reads the document into deviceSettings; false (logged) when it gave none.
    bool Read(const std::string& deviceSettingsJson);
    // The three tests of one entry; true when any fired.
    bool RunTests(const DeviceHardwareSettings& hardware, const std::string& name, bool android);
    std::string SaveJson(const DeviceSettings& settings);
    static std::string GetAndroidOSName(const AndroidDevice& androidDevice);
    static std::string GetIOSOSName(const IOSDevice& iosDevice);

    AndroidDevice currentAndroidDevice;
    IOSDevice currentIosDevice;
};

}  // namespace kit
