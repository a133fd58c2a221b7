/*
 * Builds a set of simulated services for a test and installs it in a runtime. Each part is made on
 * the heap, noted as a raw pointer in the returned views, then moved into the set, which the
 * runtime finally takes over. The views own nothing, so they are good just as long as that set
 * lives.
 */
#include "tests/common/ServicesFixture.h"

#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/analytics/FileCloudAnalytics.h"
#include "engine/services/analytics/FileEngineAnalytics.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
#include "engine/services/device/MallocGarbageCollector.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/services/platform/SimulatedAndroidBridge.h"
#include "engine/services/platform/SimulatedVideoPlayer.h"
#include "engine/services/platform/SystemLinkOpener.h"

namespace testing_support {

// Fields not set here keep the defaults of DeviceFacts, so a test that needs another device can
// take this one and change single fields.
engine::DeviceFacts TestServicesOptions::TestDevice() {
    engine::DeviceFacts f;
    f.profileName = "test phone";
    f.operatingSystem = "Android OS 12 / API-31 (SP1A.210812.016)";
    f.deviceModel = "Scrubline TestPhone";
    f.systemMemoryMB = 4096;
    f.graphicsMemoryMB = 1024;
    f.batteryLevel = 0.8f;
    f.dpi = 320;
    f.internetReachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    f.installedPackages = {"com.android.vending"};
    return f;
}

// The delays are short but not zero, so each answer still comes some time after its request.
engine::consent::ConsentConfig TestServicesOptions::NotEeaConsent() {
    engine::consent::ConsentConfig c;
    c.region = engine::consent::ConsentConfig::Region::NotEEA;
    c.updateLatencySeconds = 0.1;
    c.formLoadLatencySeconds = 0.1;
    c.userDecisionSeconds = 0.5;
    return c;
}

TestServices InstallTestServices(engine::Runtime& runtime, const TestServicesOptions& options) {
    namespace fs = std::filesystem;
    // Both analytics files go here, and so does the default remote source.
    const fs::path folder = options.folder.empty() ? fs::temp_directory_path() : options.folder;
    TestServices views;
    engine::Services::Parts parts;
    auto ads = std::make_unique<engine::ads::SimulatedAdsSdk>(options.ads, options.delivery);
    // The pointer must be taken before the move, which leaves the local unique_ptr null. The
    // object itself stays at the same address, so the view remains good. The parts below follow
    // the same order.
    views.ads = ads.get();
    parts.ads = std::move(ads);
    auto consent = std::make_unique<engine::consent::SimulatedConsentSdk>(options.consent, options.delivery);
    views.consent = consent.get();
    parts.consent = std::move(consent);
    // With no device given, the default constructor chooses the facts.
    auto device = options.device ? std::make_unique<engine::SimulatedDeviceInfo>(*options.device)
                                 : std::make_unique<engine::SimulatedDeviceInfo>();
    views.device = device.get();
    parts.device = std::move(device);
    auto analytics = std::make_unique<engine::FileEngineAnalytics>(folder / engine::FileEngineAnalytics::DefaultFileName);
    views.analytics = analytics.get();
    parts.analytics = std::move(analytics);
    auto cloud = std::make_unique<engine::FileCloudAnalytics>(folder / engine::FileCloudAnalytics::DefaultFileName);
    views.cloud = cloud.get();
    parts.cloud = std::move(cloud);
    auto heap = std::make_unique<engine::MallocGarbageCollector>();
    views.heap = heap.get();
    parts.heap = std::move(heap);
    auto links = std::make_unique<engine::SystemLinkOpener>(false);
    views.links = links.get();
    parts.links = std::move(links);
    auto video = std::make_unique<engine::SimulatedVideoPlayer>();
    views.video = video.get();
    parts.video = std::move(video);

    engine::ServicesOptions so;
    so.delivery = options.delivery;
    // For a folder /tmp/a and no source given, this is /tmp/a/remote_config.json.
    so.remoteSource = options.remoteSource.empty() ? (folder / "remote_config.json").string() : options.remoteSource;
    auto set = std::make_unique<engine::Services>(std::move(parts), so);
    views.set = set.get();
    // No Android bridge was put into the parts, so the view comes from the finished set; it is
    // null if the set's bridge is of another type.
    views.android = dynamic_cast<engine::SimulatedAndroidBridge*>(&set->Android());
    views.http = &set->Http();
    views.remote = &set->Remote();
    // The last views had to be read before this line, since the move empties the local pointer.
    runtime.SetServices(std::move(set));
    return views;
}

}  // namespace testing_support
