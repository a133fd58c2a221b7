/*
 * Exercises the static helpers of AdConstants: stored menu flags, the internet verdict, the scan
 * of installed packages, text markup and the garbage collector switch. The helpers keep no object
 * of their own; they read the settings store and the services the fixture installs, so each test
 * arranges those first and then checks the return value or the calls recorded by the simulated
 * service. Flags that were never stored count as "show the menu".
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/services/ads/AdPosition.h"
#include "engine/services/ads/AdSize.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/ads/SimulatedBannerView.h"
#include "engine/services/platform/JavaException.h"
#include "engine/storage/Settings.h"
#include "kit/AdConstants.h"
#include "kit/KitServices.h"
#include "tests/kit/AnalyticsTestSupport.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::AdConstants;
using engine::NetworkReachability;

class AdConstantsTest : public kittest::KitFixture {};

TEST_F(AdConstantsTest, RatingPromptIsOfferedUntilTheUserRatedInThisAndEveryLaterRun) {
    EXPECT_TRUE(AdConstants::shouldDisplayRateMenu());
    AdConstants::userHasRatedApp();
    EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());

    // The next run opens the same store.
    engine::Settings::Close();
    // With the file closed, reads fall back to a store without the key, and the prompt is offered
    // again; this shows that the answer after reopening comes from the file.
    EXPECT_TRUE(AdConstants::shouldDisplayRateMenu()) << "the in-memory store knows nothing";
    ASSERT_TRUE(engine::Settings::Open(folder / "settings.db"));
    EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());
    // The default of 7 tells a stored 0 from a missing key, which would return 7.
    EXPECT_EQ(engine::Settings::GetInt("RATE_KEY", 7), 0);
}

TEST_F(AdConstantsTest, RatingDropsTheNormalBannerWhileAControllerLives) {
    // The controller has to exist before the rating call, since the banner to drop is found
    // through it. Both views are filled in by hand, so no ad request is involved.
    auto* controller = engine::GameObject::Create("Ads")->AddComponent<kittest::PaidEventsController>();
    controller->bannerView = services.ads->CreateBannerView("unit-banner", engine::ads::AdSize::Banner(),
                                                            engine::ads::AdPosition::Bottom);
    controller->nativeBannerView = services.ads->CreateBannerView("unit-big-banner", engine::ads::AdSize::MediumRectangle(),
                                                                  engine::ads::AdPosition::Center);
    // Held here too: the controller lets go of the view it destroys.
    auto banner = std::dynamic_pointer_cast<engine::ads::SimulatedBannerView>(controller->bannerView);
    auto bigBanner = std::dynamic_pointer_cast<engine::ads::SimulatedBannerView>(controller->nativeBannerView);
    ASSERT_TRUE(banner && bigBanner);
    AdConstants::userHasRatedApp();
    EXPECT_TRUE(banner->IsDestroyed());
    EXPECT_EQ(controller->bannerView, nullptr);
    // The big banner is the control: rating removes the normal banner and leaves this one in
    // place.
    EXPECT_FALSE(bigBanner->IsDestroyed());
    EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());
}

// A missing flag counts as on; a stored 0 turns the menu off.
TEST_F(AdConstantsTest, CrossPromotionMenuFollowsItsStoredFlag) {
    EXPECT_TRUE(AdConstants::shouldDisplayCPMenu());
    engine::Settings::SetInt("CP_Menu", 0);
    EXPECT_FALSE(AdConstants::shouldDisplayCPMenu());
}

// GetInternetStatus is the AND of two inputs: the probe's last verdict and the device's
// reachability. A probe success with no network gives false, and so does a local network with a
// failed probe.
TEST_F(AdConstantsTest, InternetStatusNeedsTheProbesVerdictAndTheDevicesNetwork) {
    struct Case {
        bool probeFoundInternet;
        NetworkReachability reachability;
        bool expected;
    };
    const Case cases[] = {
        {false, NetworkReachability::ReachableViaLocalAreaNetwork, false},
        {false, NetworkReachability::NotReachable, false},
        {true, NetworkReachability::NotReachable, false},
        {true, NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {true, NetworkReachability::ReachableViaLocalAreaNetwork, true},
    };
    for (const Case& c : cases) {
        AdConstants::isInternetAvaialble = c.probeFoundInternet;
        device->SetInternetReachability(c.reachability);
        EXPECT_EQ(AdConstants::GetInternetStatus(), c.expected)
            << "probe " << c.probeFoundInternet << ", reachability " << static_cast<int>(c.reachability);
        // This helper looks at the device alone, so it is true in the first case although the
        // probe found nothing.
        EXPECT_EQ(AdConstants::isInternetReachable(), c.reachability != NetworkReachability::NotReachable);
    }
}

TEST_F(AdConstantsTest, PackageScanStopsAtTheFirstMatchAndOtherwiseExaminesEveryPackage) {
    EXPECT_TRUE(AdConstants::IsCurrentPackageAvailable("com.android.chrome"));
    // Each List.get reads one package. Two reads mean that the match was the second entry and that
    // the scan went no further.
    EXPECT_EQ(bridge->Calls().Count("List.get"), 2u);
    EXPECT_EQ(bridge->Calls().CallsNamed("PackageManager.getInstalledPackages").at(0).args,
              std::vector<std::string>{"0"});

    // The recorded calls add up over the test, so the second scan is measured as a difference: 2
    // reads before and 5 after make 3.
    const std::size_t before = bridge->Calls().Count("List.get");
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("com.example.absent"));
    EXPECT_EQ(bridge->Calls().Count("List.get") - before, 3u) << "every installed package is examined";
    EXPECT_FALSE(AdConstants::IsCurrentPackageAvailable("COM.WHATSAPP")) << "the comparison is case-sensitive";
}

TEST_F(AdConstantsTest, PackageScanFailureReachesTheCaller) {
    // A bridge that fails at the first static lookup, standing in for a process without the
    // Android classes.
    class NoRuntime : public engine::AndroidBridge {
    public:
        engine::JavaValue GetStatic(std::string_view className, std::string_view) override {
            throw engine::JavaException("java.lang.ClassNotFoundException: " + std::string(className));
        }
    } noRuntime;
    kit::KitServices::Use({.bridge = &noRuntime});
    // The exception passes through unchanged, so a caller that may run without the Android classes
    // has to catch it; the scan does not turn it into "not installed".
    EXPECT_THROW(AdConstants::IsCurrentPackageAvailable("com.whatsapp"), engine::JavaException);
}

TEST_F(AdConstantsTest, ColorizeKeepsTheBoldTagsInsideTheColourTags) {
    // The colour goes into the tag as given, which is why both a colour name and a hex value work.
    EXPECT_EQ(AdConstants::Colorize("Ads", "green", false), "<color=green>Ads</color>");
    EXPECT_EQ(AdConstants::Colorize("Ads", "#ff0000", true), "<color=#ff0000><b>Ads</b></color>");
}

TEST_F(AdConstantsTest, EnableGCSwitchesTheCollectorOnAndCollectsEverything) {
    // Starts from Disabled, so that the mode checked below can only come from the call.
    collector->SetMode(engine::GcMode::Disabled);
    AdConstants::EnableGC();
    EXPECT_EQ(collector->Mode(), engine::GcMode::Enabled);
    // Exactly one collection, and a full one: garbage piled up while the collector was off is
    // taken in a single pass.
    EXPECT_EQ(collector->CollectCount(), 1);
    EXPECT_EQ(collector->LastCollectGeneration(), engine::GarbageCollector::FullCollection);
}

}  // namespace
