#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/services/DeliveryMode.h"
#include "engine/services/Services.h"
#include "engine/services/ads/AdsSdkConfig.h"
#include "engine/services/consent/ConsentConfig.h"
#include "engine/services/device/DeviceFacts.h"

namespace engine {
class FileCloudAnalytics;
class FileEngineAnalytics;
class MallocGarbageCollector;
class Runtime;
class SimulatedAndroidBridge;
class SimulatedDeviceInfo;
class SimulatedVideoPlayer;
class SystemLinkOpener;
namespace ads {
class SimulatedAdsSdk;
}
namespace consent {
class SimulatedConsentSdk;
}
}  // namespace engine

namespace testing_support {

// What a test's set of services is made of. By default everything is simulated and delivered by
// the frame loop in virtual time, on a fixed device that reaches the internet, with analytics
// and remote values in `folder`.
struct TestServicesOptions {
    engine::DeliveryMode delivery = engine::DeliveryMode::Synchronous;
    engine::ads::AdsSdkConfig ads = engine::ads::AdsSdkConfig::Default();
    engine::consent::ConsentConfig consent = NotEeaConsent();
    std::optional<engine::DeviceFacts> device = TestDevice();  // nothing: this machine
    std::filesystem::path folder;  // analytics files; empty: the system's temporary folder
    std::string remoteSource;      // remote configuration source; empty: folder/remote_config.json

    static engine::DeviceFacts TestDevice();  // a mid-range phone on Wi-Fi
    static engine::consent::ConsentConfig NotEeaConsent();  // consent not required, quick answers
};

// Typed views of the parts of an installed set, for a test to steer and read.
struct TestServices {
    engine::Services* set = nullptr;
    engine::ads::SimulatedAdsSdk* ads = nullptr;
    engine::consent::SimulatedConsentSdk* consent = nullptr;
    engine::SimulatedDeviceInfo* device = nullptr;
    engine::FileEngineAnalytics* analytics = nullptr;
    engine::FileCloudAnalytics* cloud = nullptr;
    engine::SimulatedAndroidBridge* android = nullptr;
    engine::MallocGarbageCollector* heap = nullptr;
    engine::SystemLinkOpener* links = nullptr;
    engine::SimulatedVideoPlayer* video = nullptr;
    engine::HttpClient* http = nullptr;
    engine::RemoteConfig* remote = nullptr;
};

// Replaces the runtime's whole set of services with a fresh simulated one.
TestServices InstallTestServices(engine::Runtime& runtime, const TestServicesOptions& options = {});

}  // namespace testing_support
