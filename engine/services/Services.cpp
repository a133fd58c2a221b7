#include "engine/services/Services.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/CallbackScheduler.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/analytics/FileCloudAnalytics.h"
#include "engine/services/analytics/FileEngineAnalytics.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
#include "engine/services/device/MallocGarbageCollector.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/services/platform/InertNativeFeaturePlugin.h"
#include "engine/services/platform/SimulatedAndroidBridge.h"
#include "engine/services/platform/SimulatedVideoPlayer.h"
#include "engine/services/platform/SystemLinkOpener.h"
#include "engine/storage/Profile.h"
#include "engine/storage/Settings.h"

namespace engine {
namespace {

// The configuration file given, else the one of the asset roots; empty when neither exists.
// The file named is logged: an --assets folder can hold a services/ configuration of its own,
// which then replaces the shipped one whole, and a run would otherwise not say so.
std::filesystem::path ConfigFile(const std::filesystem::path& given, const std::string& relative, const char* service) {
    std::filesystem::path file = given;
    if (file.empty())
        if (auto found = Resources::Find(relative)) file = *found;
    Log::Info(std::string(service) + " configuration: " + (file.empty() ? std::string("built-in") : file.string()));
    return file;
}

std::filesystem::path AnalyticsFile(const ServicesOptions& options, const char* name) {
    return options.analyticsFolder.empty() ? Profile::PathOf(name) : options.analyticsFolder / name;
}

// The schedulers that deliver the set's simulated callbacks, in a fixed order (ads first).
// The schedulers that deliver synchronously (at most the ads and the consent SDK's), without a
// heap list: this runs every frame.
struct SchedulerSet {
    std::array<CallbackScheduler*, 2> items{};
    std::size_t count = 0;
    void Add(CallbackScheduler& s) {
        if (s.Mode() == DeliveryMode::Synchronous) items[count++] = &s;
    }
    CallbackScheduler* const* begin() const { return items.data(); }
    CallbackScheduler* const* end() const { return items.data() + count; }
};

SchedulerSet Schedulers(ads::AdsSdk* ads, consent::ConsentSdk* consent) {
    SchedulerSet out;
    if (auto* a = dynamic_cast<ads::SimulatedAdsSdk*>(ads)) out.Add(a->Scheduler());
    if (auto* c = dynamic_cast<consent::SimulatedConsentSdk*>(consent)) out.Add(c->Scheduler());
    return out;
}

// Moves every scheduler on by seconds, running their work in the order it fell due across all
// of them (equal times: in the schedulers' order).
void Deliver(const SchedulerSet& schedulers, double seconds) {
    double remaining = seconds;
    for (;;) {
        double step = std::numeric_limits<double>::infinity();
        for (CallbackScheduler* s : schedulers)
            if (auto due = s->NextDue()) step = std::min(step, std::max(0.0, *due - s->Now()));
        if (!(step <= remaining)) break;
        for (CallbackScheduler* s : schedulers) s->Pump(step);
        remaining -= step;
    }
    for (CallbackScheduler* s : schedulers) s->Pump(remaining);
}

}  // namespace

Services::Services(Parts parts, const ServicesOptions& opts) : options(opts) {
    http = parts.http ? std::move(parts.http) : std::make_unique<HttpClient>();
    if (parts.device) {
        device = std::move(parts.device);
    } else if (!options.deviceProfile.empty()) {
        device = SimulatedDeviceInfo::FromProfile(options.deviceProfile);
    } else {
        device = std::make_unique<SimulatedDeviceInfo>();
    }
    android = parts.android ? std::move(parts.android) : std::make_unique<SimulatedAndroidBridge>(*device);
    heap = parts.heap ? std::move(parts.heap) : std::make_unique<MallocGarbageCollector>();
    links = parts.links ? std::move(parts.links) : std::make_unique<SystemLinkOpener>(options.launchLinks);
    video = parts.video ? std::move(parts.video) : std::make_unique<SimulatedVideoPlayer>();
    nativeFeatures = parts.nativeFeatures ? std::move(parts.nativeFeatures) : std::make_unique<InertNativeFeaturePlugin>();
    analytics = parts.analytics ? std::move(parts.analytics)
                                : std::make_unique<FileEngineAnalytics>(AnalyticsFile(options, FileEngineAnalytics::DefaultFileName));
    cloud = parts.cloud ? std::move(parts.cloud)
                        : std::make_unique<FileCloudAnalytics>(AnalyticsFile(options, FileCloudAnalytics::DefaultFileName));
    remote = parts.remote ? std::move(parts.remote) : MakeRemote();
    if (parts.consent) {
        consent = std::move(parts.consent);
    } else {
        auto file = ConfigFile(options.consentConfig, "services/consent.json", "consent SDK");
        auto config = file.empty() ? consent::ConsentConfig{} : consent::ConsentConfig::Load(file);
        // The consent an earlier run obtained: the SDK answers Obtained without asking again.
        if (Settings::GetString(ConsentStatusKey) == consent::ConsentStateName(consent::ConsentState::Obtained))
            config.previousStatus = consent::ConsentState::Obtained;
        consent = std::make_unique<consent::SimulatedConsentSdk>(std::move(config), options.delivery);
        keepsConsent = true;
        lastConsent = static_cast<int>(consent->GetConsentStatus());
    }
    if (parts.ads) {
        ads = std::move(parts.ads);
    } else {
        auto file = ConfigFile(options.adsConfig, "services/ads_sdk.json", "ads SDK");
        auto simulated = file.empty()
                             ? std::make_unique<ads::SimulatedAdsSdk>(ads::AdsSdkConfig::Default(), options.delivery)
                             : ads::SimulatedAdsSdk::FromFile(file, options.delivery);
        if (!options.adsCallLog.empty()) simulated->RecordCallsTo(options.adsCallLog);
        ads = std::move(simulated);
    }
}

Services::~Services() = default;

std::unique_ptr<Services> Services::Simulated(const ServicesOptions& options) {
    return std::make_unique<Services>(Parts{}, options);
}

Services& Services::Current() {
    auto* set = dynamic_cast<Services*>(&Runtime::Current().Services());
    assert(set && "the runtime's services are not an engine::Services");
    return *set;
}

void Services::RegisterDefault() {
    Runtime::SetDefaultServicesFactory([]() -> std::unique_ptr<RuntimeServices> { return Simulated(); });
}

std::unique_ptr<RemoteConfig> Services::MakeRemote() {
    RemoteConfigOptions remoteOptions;
    remoteOptions.source = options.remoteSource;
    remoteOptions.http = http.get();
    remoteOptions.clock = [this] { return Now(); };
    return std::make_unique<RemoteConfig>(std::move(remoteOptions));
}

void Services::ReplaceRemoteConfiguration(std::unique_ptr<RemoteConfig> config) {
    remote.reset();
    remote = config ? std::move(config) : MakeRemote();
}

Services::WallClock::time_point Services::Now() const {
    if (!runtime) return WallClock::now() + shift;
    const auto since = std::chrono::duration<double>(runtime->realTime - attachedAt);
    return startedAt + std::chrono::duration_cast<WallClock::duration>(since) + shift;
}

void Services::Attach(Runtime& rt) {
    runtime = &rt;
    lastFrameTime = attachedAt = rt.realTime;
    startedAt = WallClock::now();
    // HTTP timeouts count on the same clock as everything else (virtual when headless).
    http->SetClock([&rt] { return rt.realTime; });
    // Loads fail while the network is down: as the last HTTP transfer found it (the internet
    // probe's), and before any transfer as the device reports it.
    if (auto* simulated = dynamic_cast<ads::SimulatedAdsSdk*>(ads.get())) {
        simulated->SetNetworkCheck([client = http.get(), info = device.get()] {
            switch (client->LastReachability()) {
                case HttpClient::Reachability::Reachable: return true;
                case HttpClient::Reachability::Unreachable: return false;
                case HttpClient::Reachability::Unknown: break;
            }
            return info->InternetReachability() != NetworkReachability::NotReachable;
        });
    }
}

void Services::OnFrame(Runtime& rt) {
    const double elapsed = std::max(0.0, rt.realTime - lastFrameTime);
    lastFrameTime = rt.realTime;
    Deliver(Schedulers(ads.get(), consent.get()), elapsed);
    if (auto* player = dynamic_cast<SimulatedVideoPlayer*>(video.get())) player->Advance(elapsed);
    // On virtual clocks a frame takes far less than its step, so a transfer in flight would see
    // its answer arrive many virtual seconds late on a busy machine: give it a moment of real time.
    if (rt.Options().virtualClock && http->ActiveCount() > 0) http->Wait(5);
    http->Poll();
    if (keepsConsent) KeepConsentStatus();
    if (device->TakeLowMemorySignal()) {
        device->RaiseLowMemory();
        rt.SendLowMemory();
    }
}

void Services::KeepConsentStatus() {
    const auto now = consent->GetConsentStatus();
    const auto before = static_cast<consent::ConsentState>(lastConsent);
    if (now == before) return;
    lastConsent = static_cast<int>(now);
    if (now == consent::ConsentState::Obtained)
        Settings::SetString(ConsentStatusKey, consent::ConsentStateName(now));
    else if (before == consent::ConsentState::Obtained)
        Settings::DeleteKey(ConsentStatusKey);  // forgotten (reset) or withdrawn
}

}  // namespace engine
