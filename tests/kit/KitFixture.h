#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/services/analytics/FileCloudAnalytics.h"
#include "engine/services/analytics/FileEngineAnalytics.h"
#include "engine/services/device/MallocGarbageCollector.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/services/platform/SimulatedAndroidBridge.h"
#include "tests/common/SceneFixture.h"
#include "tests/common/TempFolder.h"

namespace kittest {

// Puts every AdConstants member back to its start value.
void ResetAdConstants();

// A scene fixture with the kit's types, a fresh stored-settings file, an assets overlay folder
// searched first, and a test set of services on a phone the test describes.
class KitFixture : public testing_support::SceneFixture {
protected:
    KitFixture();
    ~KitFixture() override;

    // An Android 12 phone on Wi-Fi with 6,000 MB, 1,024 MB of graphics memory, 80 % battery.
    static engine::DeviceFacts PhoneFacts();
    // Installs a fresh set of services on a device with these facts; analytics files stay.
    void UseDevice(const engine::DeviceFacts& facts);

    // Writes resources/<name>.json into the overlay, so that it wins over the shipped one.
    void OverrideResource(const std::string& name, const std::string& text);
    // Frames until `seconds` of real time have passed, letting local HTTP answers arrive while
    // requests are in flight (the virtual clock would otherwise outrun them).
    void StepPolling(double seconds);

    test::TempFolder folder;
    // Parts of the installed set.
    engine::SimulatedDeviceInfo* device = nullptr;
    engine::SimulatedAndroidBridge* bridge = nullptr;
    engine::MallocGarbageCollector* collector = nullptr;
    engine::HttpClient* http = nullptr;
    engine::FileCloudAnalytics* cloud = nullptr;
    engine::FileEngineAnalytics* engineAnalytics = nullptr;

private:
    std::vector<std::filesystem::path> savedRoots;
};

}  // namespace kittest
