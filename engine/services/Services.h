#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/RuntimeServices.h"
#include "engine/services/DeliveryMode.h"
#include "engine/services/platform/NativeFeaturePlugin.h"

namespace engine {

class AndroidBridge;
class CloudAnalytics;
class DeviceInfo;
class EngineAnalytics;
class GarbageCollector;
class LinkOpener;
class VideoPlayer;
namespace ads {
class AdsSdk;
}
namespace consent {
class ConsentSdk;
}

// How the platform's own (simulated) services are made for a run.
struct ServicesOptions {
    // Synchronous: delivered by the frame loop on the runtime's real clock (headless, tests).
    // OwnThread: on the SDKs' own threads in real time, as real SDKs deliver them.
    DeliveryMode delivery = DeliveryMode::Synchronous;
    std::filesystem::path adsConfig;      // empty: services/ads_sdk.json of the asset roots, else built-in
    std::filesystem::path consentConfig;  // empty: services/consent.json of the asset roots, else built-in
    std::filesystem::path deviceProfile;  // empty: this machine
    std::string remoteSource;             // empty: remote_config.json of the asset roots
    std::filesystem::path analyticsFolder;  // empty: the profile folder
    std::filesystem::path adsCallLog;     // the simulated ads SDK's calls as JSON lines; empty: not kept
    bool launchLinks = false;             // hand accepted links to the desktop's opener
};

// The outside services of one run, owned here and nowhere else: the ads SDK, the consent SDK,
// remote configuration, the engine and cloud analytics back ends, device information, the
// Android bridge for the installed-package scan, the heap, the link opener, the video player, the
// native-feature plugin and the HTTP client. The app builds the set and hands it to the runtime (Runtime::SetServices);
// code reaches it through Services::Current(); a test installs a set of its own.
class Services final : public RuntimeServices {
public:
    // The stored setting that keeps the consent the user gave in an earlier run ("Obtained"),
    // for the consent SDK the set makes itself.
    static constexpr const char* ConsentStatusKey = "ConsentSdk.Status";

    // A set from given parts; every part left empty is made from options.
    struct Parts {
        std::unique_ptr<ads::AdsSdk> ads;
        std::unique_ptr<consent::ConsentSdk> consent;
        std::unique_ptr<RemoteConfig> remote;
        std::unique_ptr<EngineAnalytics> analytics;
        std::unique_ptr<CloudAnalytics> cloud;
        std::unique_ptr<DeviceInfo> device;
        std::unique_ptr<AndroidBridge> android;  // made over the set's device when empty
        std::unique_ptr<GarbageCollector> heap;
        std::unique_ptr<LinkOpener> links;
        std::unique_ptr<VideoPlayer> video;
        std::unique_ptr<HttpClient> http;
        std::unique_ptr<NativeFeaturePlugin> nativeFeatures;  // this platform's: the inert one
    };

    explicit Services(Parts parts, const ServicesOptions& options = {});
    ~Services() override;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The platform's own set.
    static std::unique_ptr<Services> Simulated(const ServicesOptions& options = {});
    // The current runtime's set (made with the defaults on first ask when none was installed).
    static Services& Current();
    // Makes Simulated() the default set of runtimes that were given none.
    static void RegisterDefault();

    ads::AdsSdk& Ads() { return *ads; }
    consent::ConsentSdk& Consent() { return *consent; }
    RemoteConfig& Remote() { return *remote; }
    EngineAnalytics& Analytics() { return *analytics; }
    CloudAnalytics& Cloud() { return *cloud; }
    DeviceInfo& Device() { return *device; }
    AndroidBridge& Android() { return *android; }
    GarbageCollector& Heap() { return *heap; }
    LinkOpener& Links() { return *links; }
    VideoPlayer& Video() { return *video; }
    NativeFeaturePlugin& NativeFeatures() { return *nativeFeatures; }
    HttpClient& Http() override { return *http; }
    const ServicesOptions& Options() const { return options; }

    // The run's date and time: the system's when the runtime took the set over, moving on with
    // the runtime's real clock from there (virtual when headless, so a run is reproducible), plus
    // whatever ShiftClock added. Remote configuration's throttling counts on it too.
    using WallClock = std::chrono::system_clock;
    WallClock::time_point Now() const;
    // Moves the date and time on (a test that lets hours pass); main thread only.
    void ShiftClock(WallClock::duration by) { shift += by; }

    void Attach(Runtime& runtime) override;
    void OnFrame(Runtime& runtime) override;
    RemoteConfig& RemoteConfiguration() override { return *remote; }
    void ReplaceRemoteConfiguration(std::unique_ptr<RemoteConfig> config) override;

private:
    std::unique_ptr<RemoteConfig> MakeRemote();
    void KeepConsentStatus();

    ServicesOptions options;
    Runtime* runtime = nullptr;
    double lastFrameTime = 0;  // the runtime's real clock at the last delivery
    double attachedAt = 0;     // the runtime's real clock when it took the set over
    WallClock::time_point startedAt = WallClock::now();
    WallClock::duration shift{};
    bool keepsConsent = false;  // the consent SDK is the set's own: its status is stored
    int lastConsent = 0;        // the consent status seen at the last frame (ConsentState)
    // Declared so that what others hold on to dies after them: HTTP outlives remote
    // configuration, the device outlives the bridge and the ads SDK's network check.
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<AndroidBridge> android;
    std::unique_ptr<GarbageCollector> heap;
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<VideoPlayer> video;
    std::unique_ptr<NativeFeaturePlugin> nativeFeatures;
    std::unique_ptr<EngineAnalytics> analytics;
    std::unique_ptr<CloudAnalytics> cloud;
    std::unique_ptr<RemoteConfig> remote;
    std::unique_ptr<consent::ConsentSdk> consent;
    std::unique_ptr<ads::AdsSdk> ads;
};

}  // namespace engine
