#include "kit/KitServices.h"

#include <memory>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Resources.h"
#include "engine/net/HttpClient.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/analytics/FileCloudAnalytics.h"
#include "engine/services/analytics/FileEngineAnalytics.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
#include "engine/services/device/MallocGarbageCollector.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/services/platform/SimulatedAndroidBridge.h"

namespace kit {
namespace {

struct Defaults {
    engine::SimulatedDeviceInfo device;
    engine::SimulatedAndroidBridge bridge{device};
    engine::MallocGarbageCollector collector;
    std::unique_ptr<engine::FileCloudAnalytics> cloud;
    std::unique_ptr<engine::FileEngineAnalytics> engine;
    std::unique_ptr<engine::ads::SimulatedAdsSdk> ads;
    std::unique_ptr<engine::consent::SimulatedConsentSdk> consent;
};

Defaults& Own() {
    static Defaults defaults;
    return defaults;
}

KitServices::Set& Chosen() {
    static KitServices::Set set;
    return set;
}

}  // namespace

engine::DeviceInfo& KitServices::Device() { return Chosen().device ? *Chosen().device : Own().device; }
engine::AndroidBridge& KitServices::Bridge() { return Chosen().bridge ? *Chosen().bridge : Own().bridge; }
engine::GarbageCollector& KitServices::Collector() {
    return Chosen().collector ? *Chosen().collector : Own().collector;
}
engine::HttpClient& KitServices::Http() { return Chosen().http ? *Chosen().http : engine::HttpClient::Shared(); }

engine::CloudAnalytics& KitServices::Cloud() {
    if (Chosen().cloud) return *Chosen().cloud;
    if (!Own().cloud) Own().cloud = std::make_unique<engine::FileCloudAnalytics>();
    return *Own().cloud;
}

engine::EngineAnalytics& KitServices::Engine() {
    if (Chosen().engine) return *Chosen().engine;
    if (!Own().engine) Own().engine = std::make_unique<engine::FileEngineAnalytics>();
    return *Own().engine;
}

engine::ads::AdsSdk& KitServices::Ads() {
    if (Chosen().ads) return *Chosen().ads;
    if (!Own().ads) Own().ads = std::make_unique<engine::ads::SimulatedAdsSdk>();
    return *Own().ads;
}

engine::consent::ConsentSdk& KitServices::Consent() {
    if (Chosen().consent) return *Chosen().consent;
    if (!Own().consent) Own().consent = std::make_unique<engine::consent::SimulatedConsentSdk>();
    return *Own().consent;
}

engine::RemoteConfig& KitServices::RemoteConfig() { return engine::RemoteConfig::DefaultInstance(); }

void KitServices::EnsureMainThreadDispatcher() {
    if (!engine::MainThreadDispatcher::Exists()) engine::Resources::Instantiate(DispatcherTemplate);
}

void KitServices::Use(const Set& set) { Chosen() = set; }

}  // namespace kit
