/*
 * Builds the world in which the ad controller tests run: a simulated ads SDK with fixed outcomes,
 * a stub consent SDK, and a controller with test unit ids. The constructor resets the controller's
 * static state and registers the services, and the destructor undoes this in an order that keeps
 * pointers valid. In between, Run moves the SDK, HTTP and the runtime forward together, so ad
 * callbacks arrive at predictable times, while the threaded SDK is waited for in wall-clock time
 * with FramesUntil.
 */
#include "tests/kit/AdControllerFixture.h"

#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "kit/AdConstants.h"
#include "kit/KitServices.h"

namespace kittest {
using kit::AdController;

bool StubConsent::CanRequestAds() const {
    // Other states refuse, so after Reset, which sets Unknown, no ads may be requested.
    return status == engine::consent::ConsentState::NotRequired || status == engine::consent::ConsentState::Obtained;
}

engine::ads::AdsSdkConfig QuickAdsConfig() {
    auto c = engine::ads::AdsSdkConfig::Default();
    c.seed = 7;
    c.initializeLatencySeconds = 0.2;
    c.adapters = {{"engine.ads.mediation.Network1Adapter", true, "Ready.", 10},
                  {"engine.ads.mediation.Network4Adapter", false, "Timeout.", 10000}};
    for (auto& f : c.formats) {
        // Rates of exactly 1 or 0 leave nothing to chance. Tests that need a failure change the
        // format through Configure.
        f.fillRate = 1;
        f.loadLatencySeconds = 0.5;
        f.showLatencySeconds = 0.05;
        f.showFailureRate = 0;
        f.displaySeconds = 1;
        f.expirySeconds = 3600;
        f.clickRate = 0;
        f.paid = engine::ads::AdsSdkConfig::Paid{4000, 4000, "USD", engine::ads::PaidPrecision::Precise};
        // This name reappears as the network in the paid analytics event, where a full-screen test
        // looks for it.
        f.adapters = {"engine.ads.mediation.Network1Adapter"};
    }
    return c;
}

// The events are static and outlive a test, while its listeners often capture locals by reference.
// A new event on the controller has to be added here, or its listeners leak into the next test.
void ClearControllerEvents() {
    AdController::reviewDialogMethod.Clear();
    AdController::loadNextScene.Clear();
    AdController::rewardedInterstitialAdLoadMethod.Clear();
    AdController::rewardedInterstitialAdLoadFailedMethod.Clear();
    AdController::rewardedInterstitialAdShowingMethod.Clear();
    AdController::rewardedInterstitialAdShowingFailedMethod.Clear();
    AdController::gaveRewardMethod.Clear();
    AdController::rewardedAdLoadMethod.Clear();
    AdController::rewardedAdLoadFailedMethod.Clear();
    AdController::rewardedAdShowingMethod.Clear();
    AdController::rewardedAdShowingFailedMethod.Clear();
    AdController::noRewardedVideoMethod.Clear();
    AdController::cancelRewardedAdMethod.Clear();
    AdController::crossPromotiongMethod.Clear();
    AdController::bannerLoadingFailedMethod.Clear();
    AdController::bannerLoadingSuccessfulMethod.Clear();
    AdController::adaptiveBannerLoadingFailedMethod.Clear();
    AdController::adaptiveBannerLoadingSuccessfulMethod.Clear();
    AdController::nativeBannerLoadingFailedMethod.Clear();
    AdController::nativeBannerShowMethod.Clear();
    AdController::staticAdLoadMethod.Clear();
    AdController::staticAdLoadFailedMethod.Clear();
    AdController::staticAdShowingMethod.Clear();
    AdController::staticAdShowingFailedMethod.Clear();
    AdController::staticAdClosedMethod.Clear();
    AdController::videoAdLoadMethod.Clear();
    AdController::videoAdLoadFailedMethod.Clear();
    AdController::videoAdShowingMethod.Clear();
    AdController::videoAdShowingFailedMethod.Clear();
    AdController::videoAdClosedMethod.Clear();
    AdController::adsLoadingUIMethod.Clear();
    AdController::onRemoteConfigSuccess.Clear();
}

namespace {
void ResetControllerClass() {
    AdController::isInitialized = false;
    AdController::_isInitialized.reset();
    // The same spelling that ShowAd writes for an interstitial. One test runs the counter step
    // straight from this starting value.
    AdController::adtypeToShow = "Interstial";
    ClearControllerEvents();
}
}  // namespace

AdControllerFixture::AdControllerFixture() {
    ResetControllerClass();
    sdk = std::make_unique<engine::ads::SimulatedAdsSdk>(QuickAdsConfig(), engine::DeliveryMode::Synchronous);
    // Reads `online` at each call, so a later SetOnline reaches the SDK without registering the
    // check again.
    sdk->SetNetworkCheck([this] { return online; });
    kit::KitServices::Set replaced;
    replaced.ads = sdk.get();
    replaced.consent = &consent;
    kit::KitServices::Use(replaced);
    kit::AdConstants::isInternetAvaialble = true;
}

// The runtime goes first, so components are destroyed while the SDK they use still exists. The
// services then drop their pointer before the SDK is freed, and the queue is emptied after that so
// leftover work does not run in the next test.
AdControllerFixture::~AdControllerFixture() {
    runtime.reset();
    kit::KitServices::Use({});
    sdk.reset();
    engine::MainThreadQueue::Clear();
    ResetControllerClass();
}

void AdControllerFixture::UseThreadedSdk() {
    auto config = QuickAdsConfig();
    for (auto& f : config.formats) {
        f.loadLatencySeconds = 0.02;
        f.showLatencySeconds = 0.01;
        f.displaySeconds = 0.05;
    }
    // The assignment below destroys the old SDK, so the services must let go of it first. Call
    // this before AddController, so that no controller has taken ads from the old one.
    kit::KitServices::Use({});
    sdk = std::make_unique<engine::ads::SimulatedAdsSdk>(config, engine::DeliveryMode::OwnThread);
    kit::KitServices::Set replaced;
    replaced.ads = sdk.get();
    replaced.consent = &consent;
    kit::KitServices::Use(replaced);
}

bool FramesUntil(engine::Runtime& runtime, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the time limit, so a result that arrives in the last frame
    // still counts, and one that already holds costs no frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runtime.Frame();
    }
    return true;
}

bool AdControllerFixture::FramesUntil(const std::function<bool()>& done) { return kittest::FramesUntil(*runtime, done); }

TestAdController& AdControllerFixture::AddController(bool started) {
    // Set before the component exists, so its start-up already finds the flag.
    if (!started) AdController::isInitialized = true;
    engine::GameObject* object = engine::GameObject::Create("AdController");
    auto* controller = object->AddComponent<TestAdController>();
    controller->ANDROID_Banner = "unit/banner";
    controller->ANDROID_NativeBanner = "unit/native";
    controller->ANDROID_Static = "unit/static";
    controller->ANDROID_Interstitial = "unit/interstitial";
    controller->ANDROID_Rewarded = "unit/rewarded";
    controller->ANDROID_Rewarded_Interstitial = "unit/rewarded-interstitial";
    controller->ANDROID_OPEN_ADS = "unit/app-open";
    controller->android_TestingDeviceId = "TESTDEVICE";
    engine::GameObject* panel = engine::GameObject::Create("AdsCounterPanel");
    // Tests read this panel's active flag to learn whether ShowAd started the counter.
    panel->GetTransform().SetParent(&object->GetTransform());
    panel->SetActive(false);
    controller->AdsCounterPanel = panel;
    return *controller;
}

void AdControllerFixture::Run(double seconds) {
    // The small slack absorbs rounding in the summed frame times. With a step of 0.02 s, for
    // example, Run(0.6) should take 30 frames, not a 31st because the sum fell just short of 0.6.
    const double end = runtime->realTime + seconds - 1e-9;
    while (runtime->realTime < end) {
        // Pumped ahead of the frame, so components see in this frame what the SDK has just
        // delivered.
        sdk->Pump(runtime->Options().fixedStep);
        http->Poll();
        runtime->Frame();
    }
}

double AdControllerFixture::RunUntilCall(const std::string& call, std::size_t count, double seconds) {
    const double end = runtime->realTime + seconds;
    while (runtime->realTime < end) {
        if (sdk->Calls().Count(call) >= count) return runtime->realTime;
        // One step at a time, so the returned time is exact to a frame.
        Run(runtime->Options().fixedStep);
    }
    // Catches a call recorded in the final step, after the last check inside the loop.
    return sdk->Calls().Count(call) >= count ? runtime->realTime : -1;
}

std::vector<std::string> AdControllerFixture::LoadedUnits(const std::string& adClass) const {
    std::vector<std::string> units;
    // A load without arguments yields an empty entry, which keeps one entry per load.
    for (const auto& c : sdk->Calls().CallsNamed(adClass + ".Load")) units.push_back(c.args.empty() ? "" : c.args[0]);
    return units;
}

void AdControllerFixture::Configure(engine::ads::AdFormat format,
                                    const std::function<void(engine::ads::AdsSdkConfig::Format&)>& change) {
    // `auto` makes a copy, so the change takes effect only through SetFormatConfig.
    auto f = sdk->FormatConfig(format);
    change(f);
    sdk->SetFormatConfig(format, f);
}

// The SDK's network check reads one flag and the controller the other, so both must change
// together. A test may set the constant alone to close just the controller's gate.
void AdControllerFixture::SetOnline(bool on) {
    online = on;
    kit::AdConstants::isInternetAvaialble = on;
}

}  // namespace kittest
