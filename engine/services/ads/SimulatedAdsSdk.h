#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/services/DeliveryMode.h"
#include "engine/services/ads/AdsSdk.h"
#include "engine/services/ads/AdsSdkConfig.h"
#include "engine/services/ads/AdsSimulation.h"
#include "engine/services/ads/BannerOnScreen.h"
#include "engine/services/ads/SimulatedMediationAdapters.h"

namespace engine::ads {

class SimulatedBannerView;

// The ads SDK of this platform: every format, mediation adapters, paid events, load and show
// failures, fill and latency from its configuration, seeded so that the same calls give the
// same outcomes. By default callbacks come on the SDK's own thread in real time; in synchronous
// mode they come from Pump() in virtual time. Every call is recorded in Calls().
class SimulatedAdsSdk final : public AdsSdk {
public:
    using ShownAd = AdsSimulation::ShownAd;

    explicit SimulatedAdsSdk(AdsSdkConfig config = AdsSdkConfig::Default(),
                             DeliveryMode mode = DeliveryMode::OwnThread);
    // Drops every callback not yet delivered. Not from one of the SDK's own callbacks.
    ~SimulatedAdsSdk() override;
    SimulatedAdsSdk(const SimulatedAdsSdk&) = delete;
    SimulatedAdsSdk& operator=(const SimulatedAdsSdk&) = delete;

    static std::unique_ptr<SimulatedAdsSdk> FromFile(const std::filesystem::path& file,
                                                     DeliveryMode mode = DeliveryMode::OwnThread);

    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    RequestConfiguration GetRequestConfiguration() const override;
    MediationAdapters& Adapters() override { return adapters; }
    std::shared_ptr<BannerView> CreateBannerView(std::string_view adUnitId, const AdSize& size,
                                                 AdPosition position) override;
    void LoadInterstitialAd(std::string_view adUnitId, const AdRequest& request,
                            LoadCallback<InterstitialAd> done) override;
    void LoadRewardedAd(std::string_view adUnitId, const AdRequest& request, LoadCallback<RewardedAd> done) override;
    void LoadRewardedInterstitialAd(std::string_view adUnitId, const AdRequest& request,
                                    LoadCallback<RewardedInterstitialAd> done) override;
    void LoadAppOpenAd(std::string_view adUnitId, const AdRequest& request, LoadCallback<AppOpenAd> done) override;

    // The delivery of this SDK's callbacks (the frame loop pumps it in synchronous mode).
    CallbackScheduler& Scheduler() { return core->Scheduler(); }
    DeliveryMode Mode() const { return core->Scheduler().Mode(); }
    // Synchronous mode: realSeconds of virtual time pass and what falls due is delivered, on this
    // thread. Returns how many callbacks ran.
    int Pump(double realSeconds) { return core->Scheduler().Pump(realSeconds); }
    double Now() const { return core->Scheduler().Now(); }  // the SDK clock, seconds
    // Own-thread mode: waits until nothing is queued; for tests.
    bool WaitUntilIdle(double timeoutSeconds) { return core->Scheduler().WaitUntilIdle(timeoutSeconds); }
    const CallLog& Calls() const { return core->Calls(); }
    // Every call from now on is also written to file, timed on the SDK clock (see CallLog).
    void RecordCallsTo(const std::filesystem::path& file) {
        core->Calls().MirrorTo(file, [core = core.get()] { return core->Scheduler().Now(); });
    }
    bool IsInitialized() const { return core->IsInitialized(); }

    // Asked at every load; false makes loads fail with the configuration's offline error.
    void SetNetworkCheck(std::function<bool()> isOnline) { core->SetNetworkCheck(std::move(isOnline)); }
    // The screen banners are sized for (pixels, dots per inch).
    void SetScreen(int widthPixels, int heightPixels, float dpi) { core->SetScreen(widthPixels, heightPixels, dpi); }
    AdsSdkConfig::Screen Screen() const { return core->Config().screen; }
    AdsSdkConfig::Format FormatConfig(AdFormat format) const { return core->FormatConfig(format); }
    void SetFormatConfig(AdFormat format, AdsSdkConfig::Format value) { core->SetFormatConfig(format, std::move(value)); }

    // The full-screen ad now on screen, for a window that draws it with its close control.
    std::optional<ShownAd> AdOnScreen() const { return core->AdOnScreen(); }
    // The user's close control (a rewarded ad closed before its reward time gives none) and tap.
    bool CloseAdOnScreen() { return core->CloseAdOnScreen(); }
    bool ClickAdOnScreen() { return core->ClickAdOnScreen(); }
    // The banners on screen now, in the order their views were made (a later one over an
    // earlier one). Safe from any thread.
    std::vector<BannerOnScreen> BannersOnScreen() const;

private:
    std::shared_ptr<AdsSimulation> core;
    SimulatedMediationAdapters adapters;
    mutable std::mutex bannersMutex;
    std::vector<std::weak_ptr<SimulatedBannerView>> banners;  // every view made, while its owner keeps it
};

}  // namespace engine::ads
