#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/consent/ConsentSdk.h"
#include "kit/AdController.h"
#include "tests/kit/KitFixture.h"

namespace kittest {

// The ad controller with its protected steps in reach of the tests.
class TestAdController : public kit::AdController {
public:
    using AdController::ChainStep;
    using AdController::HandleInitCompleteAction;
    using AdController::HandleInterstitialLoad;
    using AdController::HandleRewardedLoad;
    using AdController::HandleStaticLoad;
    using AdController::LoadResultHandler;
    using AdController::OnInternetProcessComplete;
};

// A consent SDK whose status the test sets; it never calls back.
class StubConsent final : public engine::consent::ConsentSdk {
public:
    engine::consent::ConsentState status = engine::consent::ConsentState::NotRequired;

    void RequestConsentInfoUpdate(const engine::consent::ConsentRequestParameters&,
                                  std::function<void(std::optional<engine::consent::FormError>)>) override {}
    bool IsConsentFormAvailable() const override { return false; }
    engine::consent::ConsentState GetConsentStatus() const override { return status; }
    bool CanRequestAds() const override;
    void LoadConsentForm(std::function<void(std::shared_ptr<engine::consent::ConsentForm>,
                                            std::optional<engine::consent::FormError>)>) override {}
    void Reset() override { status = engine::consent::ConsentState::Unknown; }
};

// Short times and fixed outcomes: every format fills 0.5 s after its load, opens 0.05 s after its
// show and closes 1 s later, paying 4000 micro-dollars.
engine::ads::AdsSdkConfig QuickAdsConfig();

// The kit fixture with the ads SDK in synchronous mode (pumped with the frames) and a stub
// consent SDK, the controller's class-level state and events reset, and the internet known to
// work (the probe answers at once) unless a test says otherwise.
class AdControllerFixture : public KitFixture {
protected:
    AdControllerFixture();
    ~AdControllerFixture() override;

    // A controller on an object "AdController" with every unit id and the pre-ad counter panel
    // "AdsCounterPanel" (switched off). With `started` false it is marked initialised, so its
    // start-up chain does nothing and the test drives loading and dispatch itself.
    TestAdController& AddController(bool started = false);
    // Frames for `seconds` of real time, the SDK pumped and HTTP polled with each frame.
    void Run(double seconds);
    // Runs until the SDK has recorded `call` (e.g. "InterstitialAd.Load") `count` times, at most
    // `seconds`; returns the real time then, or -1.
    double RunUntilCall(const std::string& call, std::size_t count, double seconds);
    // Loads of that class ("InterstitialAd", "RewardedAd") and the unit ids they asked for.
    std::vector<std::string> LoadedUnits(const std::string& adClass) const;
    std::size_t SdkCount(const std::string& call) const { return sdk->Calls().Count(call); }
    // The format's configuration, changed in place.
    void Configure(engine::ads::AdFormat format, const std::function<void(engine::ads::AdsSdkConfig::Format&)>& change);
    void SetOnline(bool on);
    // Replaces the SDK by one that delivers on its own thread, as on a device, with short
    // latencies (loads 20 ms, shows 10 ms, ads up 50 ms); ThreadSanitizer watches the tests
    // that use it. The fixture takes it down after the runtime.
    void UseThreadedSdk();
    // Frames on the main thread until done() holds, giving the SDK's thread real time (a few
    // wall-clock seconds at most).
    bool FramesUntil(const std::function<bool()>& done);

    std::unique_ptr<engine::ads::SimulatedAdsSdk> sdk;
    StubConsent consent;
    bool online = true;
};

// Frames of `runtime` until done() holds, a few wall-clock seconds at most (for SDKs on their own thread).
bool FramesUntil(engine::Runtime& runtime, const std::function<bool()>& done);

// Every listener of the controller's 32 events dropped.
void ClearControllerEvents();

}  // namespace kittest
