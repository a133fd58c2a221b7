#pragma once
#include <filesystem>
#include <memory>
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
// searched first, and the kit's services replaced by simulated ones that the test owns.
class KitFixture : public testing_support::SceneFixture {
protected:
    KitFixture();
    ~KitFixture() override;

    // The device the services report; every fact may be changed before the code asks.
    static engine::DeviceFacts PhoneFacts();
    // Replaces the device with one of these facts (the bridge follows it).
    void UseDevice(const engine::DeviceFacts& facts);

    // Writes resources/<name>.json into the overlay, so that it wins over the shipped one.
    void OverrideResource(const std::string& name, const std::string& text);
    // Frames until `seconds` of real time have passed, with the HTTP client polled every frame.
    void StepPolling(double seconds);

    test::TempFolder folder;
    std::unique_ptr<engine::SimulatedDeviceInfo> device;
    std::unique_ptr<engine::SimulatedAndroidBridge> bridge;
    engine::MallocGarbageCollector collector;
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<engine::FileCloudAnalytics> cloud;
    std::unique_ptr<engine::FileEngineAnalytics> engineAnalytics;

private:
    void Install();
    std::vector<std::filesystem::path> savedRoots;
};

}  // namespace kittest
