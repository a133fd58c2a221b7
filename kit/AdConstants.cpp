/*
 * Answers the ads kit's yes-or-no questions from three sources: the device's network state, stored
 * settings and the Android package list. Nothing is remembered between calls, so each answer
 * reflects the moment it is asked. The remaining operations store the user's rating, build log
 * markup and run a full garbage collection.
 */
#include "kit/AdConstants.h"

#include "engine/services/device/DeviceInfo.h"
#include "engine/services/device/GarbageCollector.h"
#include "engine/services/device/NetworkReachability.h"
#include "engine/services/platform/AndroidBridge.h"
#include "engine/services/platform/JavaException.h"
#include "engine/services/platform/JavaObject.h"
#include "engine/storage/Settings.h"
#include "kit/AdController.h"
#include "kit/KitServices.h"

namespace kit {
namespace {

// The scan itself: every step is its own bridge call, nothing is cached.
bool ScanInstalledPackages(const std::string& wanted) {
    engine::AndroidBridge& bridge = KitServices::Bridge();
    // Each link of the chain is tested before it is used, so a null from Java surfaces as an
    // exception naming the step that failed, and not as "not installed".
    engine::JavaRef activity = bridge.GetStaticObject(engine::AndroidBridge::PlayerClass,
                                                      engine::AndroidBridge::CurrentActivityField);
    if (!activity) throw engine::JavaException("java.lang.NullPointerException: currentActivity is null");
    engine::JavaRef manager = activity->CallObject("getPackageManager");
    if (!manager) throw engine::JavaException("java.lang.NullPointerException: getPackageManager() returned null");
    engine::JavaRef packages = manager->CallObject("getInstalledPackages", {engine::JavaValue(0)});
    if (!packages) throw engine::JavaException("java.lang.NullPointerException: getInstalledPackages() returned null");
    // The cost grows with the list: four bridge calls up to here, then two per package, so a miss
    // among 200 packages takes 404 calls.
    const int count = packages->CallInt("size");
    for (int i = 0; i < count; ++i) {
        engine::JavaRef package = packages->CallObject("get", {engine::JavaValue(i)});
        if (!package) throw engine::JavaException("java.lang.NullPointerException: get(" + std::to_string(i) + ") returned null");
        // Package identifiers are plain ASCII, where the culture's comparison is plain equality.
        if (package->GetString("packageName") == wanted) return true;
    }
    return false;
}

}  // namespace

// The device is asked only when the probe's flag is already true.
bool AdConstants::GetInternetStatus() { return isInternetAvaialble && isInternetReachable(); }

bool AdConstants::isInternetReachable() {
    switch (KitServices::Device().InternetReachability()) {
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return true;
        case engine::NetworkReachability::NotReachable: break;
    }
    return false;
}

// The default of 1 makes a fresh install count as not yet rated.
bool AdConstants::shouldDisplayRateMenu() { return engine::Settings::GetInt(RateKey, 1) == 1; }

void AdConstants::userHasRatedApp() {
    // Saved at once, so the answer is on record before the banner is touched.
    engine::Settings::SetInt(RateKey, 0);
    engine::Settings::Save();
    if (AdController* controller = AdController::instance.Get())
        controller->DestroyBannerAd(AdController::BannerAdTypes::BANNER);
}

bool AdConstants::shouldDisplayCPMenu() { return engine::Settings::GetInt(CrossPromoMenuKey, 1) == 1; }

bool AdConstants::IsCurrentPackageAvailable(const std::string& name) { return ScanInstalledPackages(name); }

bool AdConstants::checkPackageAppIsPresent(const std::string& package) { return ScanInstalledPackages(package); }

std::string AdConstants::Colorize(const std::string& text, const std::string& color, bool bold) {
    std::string out = "<color=" + color + ">";
    // The bold tags open after the colour tag and close before it, which keeps the nesting valid.
    if (bold) out += "<b>";
    out += text;
    if (bold) out += "</b>";
    return out + "</color>";
}

void AdConstants::EnableGC() {
    engine::GarbageCollector& collector = KitServices::Collector();
    collector.SetMode(engine::GcMode::Enabled);
    collector.Collect(engine::GarbageCollector::FullCollection);
}

}  // namespace kit
