/*
 * Resolves each service anew on every call: a pointer placed in the chosen set wins, otherwise the
 * current runtime's service is returned. RemoteConfig has no such override and comes from the run
 * every time.
 */
#include "kit/KitServices.h"

#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Resources.h"
#include "engine/services/Services.h"

namespace kit {
namespace {

// What a test put in place of single services of the run (see Use).
KitServices::Set& Chosen() {
    // Built on first use with every pointer null, so until Use is called all getters give the
    // run's services.
    static KitServices::Set set;
    return set;
}

engine::Services& Run() { return engine::Services::Current(); }

}  // namespace

// The set holds bare pointers and owns nothing, so an object put in place must live as long as the
// getters may return it.
engine::DeviceInfo& KitServices::Device() { return Chosen().device ? *Chosen().device : Run().Device(); }
engine::AndroidBridge& KitServices::Bridge() { return Chosen().bridge ? *Chosen().bridge : Run().Android(); }
engine::GarbageCollector& KitServices::Collector() { return Chosen().collector ? *Chosen().collector : Run().Heap(); }
engine::HttpClient& KitServices::Http() { return Chosen().http ? *Chosen().http : Run().Http(); }
engine::CloudAnalytics& KitServices::Cloud() { return Chosen().cloud ? *Chosen().cloud : Run().Cloud(); }
engine::EngineAnalytics& KitServices::Engine() { return Chosen().engine ? *Chosen().engine : Run().Analytics(); }
engine::ads::AdsSdk& KitServices::Ads() { return Chosen().ads ? *Chosen().ads : Run().Ads(); }
engine::consent::ConsentSdk& KitServices::Consent() { return Chosen().consent ? *Chosen().consent : Run().Consent(); }
engine::NativeFeaturePlugin& KitServices::NativeFeatures() {
    return Chosen().nativeFeatures ? *Chosen().nativeFeatures : Run().NativeFeatures();
}
engine::RemoteConfig& KitServices::RemoteConfig() { return Run().Remote(); }

void KitServices::EnsureMainThreadDispatcher() {
    if (!engine::MainThreadDispatcher::Exists()) engine::Resources::Instantiate(DispatcherTemplate);
}

// Replaces the whole set and merges nothing: a set with only http filled drops an earlier device
// override, and an empty set brings back the run's services.
void KitServices::Use(const Set& set) { Chosen() = set; }

}  // namespace kit
