#pragma once

namespace engine::ads {
class AdsSdk;
}
namespace engine::consent {
class ConsentSdk;
}
namespace engine {
class RemoteConfig;
class AndroidBridge;
class CloudAnalytics;
class DeviceInfo;
class EngineAnalytics;
class GarbageCollector;
class HttpClient;
class NativeFeaturePlugin;
}  // namespace engine

namespace kit {

// Where the kit reaches the outside services of the run: the current runtime's set
// (engine::Services::Current()), unless a test put single services in their place. Main thread only.
class KitServices {
public:
    KitServices() = delete;

    static engine::DeviceInfo& Device();
    static engine::AndroidBridge& Bridge();
    static engine::GarbageCollector& Collector();
    static engine::HttpClient& Http();
    static engine::CloudAnalytics& Cloud();
    static engine::EngineAnalytics& Engine();
    static engine::ads::AdsSdk& Ads();
    static engine::consent::ConsentSdk& Consent();
    // The platform's alerts, sharing, battery state and cloud key-value store (the iOS plugin).
    static engine::NativeFeaturePlugin& NativeFeatures();
    // The run's remote configuration client: engine::RemoteConfig::DefaultInstance().
    static engine::RemoteConfig& RemoteConfig();

    // The resource name of the main-thread dispatcher's template.
    static constexpr const char* DispatcherTemplate = "MainThreadDispatcher";
    // Creates the main-thread dispatcher from its template when none exists.
    static void EnsureMainThreadDispatcher();

    // Single services a test puts in place of the run's; any member left empty keeps the run's.
    // A test that wants a whole set of its own installs it on the runtime instead
    // (tests/common/ServicesFixture.h).
    struct Set {
        engine::DeviceInfo* device = nullptr;
        engine::AndroidBridge* bridge = nullptr;
        engine::GarbageCollector* collector = nullptr;
        engine::HttpClient* http = nullptr;
        engine::CloudAnalytics* cloud = nullptr;
        engine::EngineAnalytics* engine = nullptr;
        engine::ads::AdsSdk* ads = nullptr;
        engine::consent::ConsentSdk* consent = nullptr;
        engine::NativeFeaturePlugin* nativeFeatures = nullptr;
    };
    static void Use(const Set& set);
};

}  // namespace kit
