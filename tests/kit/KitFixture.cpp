/*
 * Gives each test a known starting state and takes it down again: ad constants, resource folders,
 * a settings file and a simulated phone with its services. Much of this is static and outlives a
 * test, so the constructor sets it and the destructor puts it back. The other methods change the
 * device, replace a resource or run frames while HTTP requests are under way.
 */
#include "tests/kit/KitFixture.h"

#include <fstream>

#include "engine/core/Resources.h"
#include "engine/storage/Settings.h"
#include "kit/AdConstants.h"
#include "kit/KitServices.h"
#include "kit/KitTypes.h"

namespace kittest {

// Runs before and after each test. A static that tests change and that is not listed here would
// carry its value into the next test.
void ResetAdConstants() {
    using kit::AdConstants;
    AdConstants::currentState = AdConstants::States::OnGameOver;
    AdConstants::previousRewardedAdShown = kit::RewardedAdsShowState::None;
    AdConstants::isInternetAvaialble = false;
    AdConstants::shouldShowRateMenu = false;
    AdConstants::isfirstTime = false;
    AdConstants::isLowEndDevice = false;
    AdConstants::limitAds = false;
    AdConstants::showBannerAd = true;
    AdConstants::showAdaptiveBannerAd = true;
    AdConstants::showNativeBannerAd = true;
    AdConstants::showStaticAd = true;
    AdConstants::showInterstitialAd = true;
    AdConstants::showRewardedAd = true;
    AdConstants::showRewardedInterstitialAd = true;
    AdConstants::showAppOpenAd = true;
    AdConstants::sawRewarded = false;
    AdConstants::sawCompleteRewardedAd = false;
    AdConstants::isRewardedAdClosed = false;
    AdConstants::isInternetWorking = false;
    AdConstants::isInternetBeingChecked = false;
    AdConstants::maxTryForInternet = 3;
    AdConstants::curTryForInternet = 0;
    AdConstants::IsAdWasShowing = false;
    AdConstants::isUiOverNgui = false;
}

// Returns a new copy each time, so a test can alter a few facts and pass the result to UseDevice.
engine::DeviceFacts KitFixture::PhoneFacts() {
    engine::DeviceFacts facts;
    facts.profileName = "test phone";
    facts.operatingSystem = "Android OS 12 / API-31 (SP1A.210812.016)";
    facts.deviceModel = "Test Phone";
    facts.systemMemoryMB = 6000;
    facts.graphicsMemoryMB = 1024;
    facts.batteryLevel = 0.8f;
    facts.internetReachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    facts.cultureName = "en-US";
    facts.installedPackages = {"com.android.vending", "com.android.chrome", "com.whatsapp"};
    return facts;
}

KitFixture::KitFixture() {
    kit::RegisterTypes();
    ResetAdConstants();
    // Saved before the test's folder is added, so that the destructor can restore exactly this
    // list. The folder goes first in the search, which lets OverrideResource win over a resource
    // of the same name.
    savedRoots = engine::Resources::Roots();
    std::filesystem::create_directories(folder / "assets" / "resources");
    engine::Resources::AddRootFirst(folder / "assets");
    engine::Settings::Open(folder / "settings.db");
    UseDevice(PhoneFacts());
}

KitFixture::~KitFixture() {
    // Routines hold requests of the set's client: the scene goes first.
    runtime.reset();
    kit::KitServices::Use({});
    // The settings file lies in folder, a member that is destroyed only after this body, so it is
    // closed while its folder still exists.
    engine::Settings::Close();
    engine::Resources::SetRoots(savedRoots);
    ResetAdConstants();
}

// May be called again in a test; the pointers are then taken anew from the new services, and
// copies made earlier should no longer be used.
void KitFixture::UseDevice(const engine::DeviceFacts& facts) {
    testing_support::TestServicesOptions options;
    options.device = facts;
    options.folder = folder.Path();
    services = testing_support::InstallTestServices(*runtime, options);
    device = services.device;
    bridge = services.android;
    collector = services.heap;
    http = services.http;
    cloud = services.cloud;
    engineAnalytics = services.analytics;
}

// The temporary stream closes at the end of its statement, so the file is complete before the
// cache is cleared and the next load reads it. No folders are created for the name.
void KitFixture::OverrideResource(const std::string& name, const std::string& text) {
    std::ofstream(folder / "assets" / "resources" / (name + ".json"), std::ios::binary) << text;
    engine::Resources::ClearCache();
}

void KitFixture::StepPolling(double seconds) {
    const double end = runtime->realTime + seconds - 1e-9;
    while (runtime->realTime < end) {
        // Frames move the runtime's clock without regard to real time, so without this wait the
        // loop could use up its seconds before a pending request has had time to answer.
        if (http->ActiveCount() > 0) http->Wait(2);
        runtime->Frame();
    }
}

}  // namespace kittest
