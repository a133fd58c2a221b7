/*
 * Turns SDK calls into call-log records and, where a result is due, into callbacks queued on the
 * shared simulation's scheduler. The four full-screen loads go through one template, which settles
 * the outcome at the call and builds the ad only once its latency has passed. Queued callbacks
 * share ownership of the simulation, so the destructor shuts it down explicitly. Banner views are
 * listed as weak pointers under a separate mutex, so the list does not keep a view alive.
 */
#include "engine/services/ads/SimulatedAdsSdk.h"

#include "engine/services/ads/SimulatedBannerView.h"
#include "engine/services/ads/SimulatedFullScreenAd.h"

namespace engine::ads {
namespace {

template <class Ad>
void Load(const std::shared_ptr<AdsSimulation>& core, AdFormat format, std::string_view adUnitId,
          LoadCallback<Ad> done) {
    // Copied because the callback runs later, when the text behind the caller's string_view may be
    // gone.
    std::string unit(adUnitId);
    core->Calls().Record(std::string(AdFormatClass(format)) + ".Load", {unit});
    // Drawn before scheduling: if a first load takes 2 seconds and a second takes 1, the first
    // still gets the earlier draws although it is delivered last.
    auto outcome = core->DecideLoad(format, unit);
    core->Scheduler().Schedule(outcome.latency, [core, format, unit, outcome, done = std::move(done)] {
        if (!done) return;
        if (outcome.error) {
            done(nullptr, outcome.error);
            return;
        }
        using Fill = AdsSimulation::Fill;
        // Here both arguments are empty, so a caller that tests only the error would take this for
        // a success.
        if (outcome.fill == Fill::Empty) {
            done(nullptr, std::nullopt);
            return;
        }
        // The state is made at delivery, so the ad's lifetime counts from its arrival and the
        // latency does not shorten it.
        auto ad = std::make_shared<SimulatedFullScreenAd<Ad>>(
            core, core->NewAdState(format, unit, outcome.fill != Fill::NoResponseInfo));
        std::optional<AdError> beside;
        if (outcome.fill == Fill::AdWithError)
            beside = AdError{AdError::InternalError, "Internal error.", AdError::LoadDomain};
        done(std::move(ad), beside);
    });
}

std::string ChildTag(RequestConfiguration::TagForChildDirectedTreatment tag) { return std::to_string(static_cast<int>(tag)); }

}  // namespace

SimulatedAdsSdk::SimulatedAdsSdk(AdsSdkConfig config, DeliveryMode mode)
    : core(std::make_shared<AdsSimulation>(std::move(config), mode)), adapters(core) {}

// Letting go of the pointer would not stop delivery, since queued callbacks and banner views hold
// the core too.
SimulatedAdsSdk::~SimulatedAdsSdk() { core->Shutdown(); }

std::unique_ptr<SimulatedAdsSdk> SimulatedAdsSdk::FromFile(const std::filesystem::path& file, DeliveryMode mode) {
    return std::make_unique<SimulatedAdsSdk>(AdsSdkConfig::Load(file), mode);
}

void SimulatedAdsSdk::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    core->Calls().Record("MobileAds.Initialize");
    const auto config = core->Config();
    InitializationStatus status;
    // Keyed by class name: if the configuration lists a name twice, the later entry replaces the
    // earlier.
    for (const auto& adapter : config.adapters)
        status.adapters[adapter.className] = AdapterStatus{
            adapter.ready ? AdapterState::Ready : AdapterState::NotReady, adapter.description, adapter.latencyMillis};
    core->Scheduler().Schedule(config.initializeLatencySeconds,
                               [core = core, status, onComplete = std::move(onComplete)] {
                                   // Set before the callback runs, so IsInitialized is already
                                   // true inside it; an empty callback still marks the SDK
                                   // initialized.
                                   core->MarkInitialized();
                                   if (onComplete) onComplete(status);
                               });
}

void SimulatedAdsSdk::SetRequestConfiguration(const RequestConfiguration& configuration) {
    std::string devices;
    // Joins the ids with single spaces for the log: "a" and "b" become "a b", and no ids give an
    // empty string.
    for (const auto& id : configuration.testDeviceIds) devices += (devices.empty() ? "" : " ") + id;
    core->Calls().Record("MobileAds.SetRequestConfiguration",
                         {ChildTag(configuration.tagForChildDirectedTreatment),
                          std::to_string(static_cast<int>(configuration.tagForUnderAgeOfConsent)),
                          configuration.maxAdContentRating, devices});
    core->SetRequestConfiguration(configuration);
}

RequestConfiguration SimulatedAdsSdk::GetRequestConfiguration() const { return core->GetRequestConfiguration(); }

std::shared_ptr<BannerView> SimulatedAdsSdk::CreateBannerView(std::string_view adUnitId, const AdSize& size,
                                                              AdPosition position) {
    core->Calls().Record("BannerView.Create",
                         {std::string(adUnitId), size.ToString(), std::to_string(static_cast<int>(position))});
    auto view = std::make_shared<SimulatedBannerView>(core, std::string(adUnitId), size, position);
    std::lock_guard lock(bannersMutex);
    // Entries of released views are dropped here, each time a view is made. A destroyed view stays
    // listed while someone owns it, and OnScreen leaves it out.
    std::erase_if(banners, [](const std::weak_ptr<SimulatedBannerView>& v) { return v.expired(); });
    banners.push_back(view);
    return view;
}

std::vector<BannerOnScreen> SimulatedAdsSdk::BannersOnScreen() const {
    std::vector<std::shared_ptr<SimulatedBannerView>> views;
    {
        // Only the strong pointers are collected under this mutex. The views are asked after it is
        // released, so no view's own lock is taken while the list is locked.
        std::lock_guard lock(bannersMutex);
        for (const auto& v : banners)
            if (auto view = v.lock()) views.push_back(std::move(view));
    }
    std::vector<BannerOnScreen> shown;
    for (const auto& view : views)
        if (auto on = view->OnScreen()) shown.push_back(std::move(*on));
    return shown;
}

void SimulatedAdsSdk::LoadInterstitialAd(std::string_view adUnitId, const AdRequest&, LoadCallback<InterstitialAd> done) {
    Load<InterstitialAd>(core, AdFormat::Interstitial, adUnitId, std::move(done));
}

void SimulatedAdsSdk::LoadRewardedAd(std::string_view adUnitId, const AdRequest&, LoadCallback<RewardedAd> done) {
    Load<RewardedAd>(core, AdFormat::Rewarded, adUnitId, std::move(done));
}

void SimulatedAdsSdk::LoadRewardedInterstitialAd(std::string_view adUnitId, const AdRequest&,
                                                 LoadCallback<RewardedInterstitialAd> done) {
    Load<RewardedInterstitialAd>(core, AdFormat::RewardedInterstitial, adUnitId, std::move(done));
}

void SimulatedAdsSdk::LoadAppOpenAd(std::string_view adUnitId, const AdRequest&, LoadCallback<AppOpenAd> done) {
    Load<AppOpenAd>(core, AdFormat::AppOpen, adUnitId, std::move(done));
}

}  // namespace engine::ads
