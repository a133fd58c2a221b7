/*
 * Drives simulated banner views through loading, showing, hiding, refreshing, clicking and
 * destruction, with time moved by hand. The fixture owns a synchronous SDK and one recorder; a
 * test creates a view, requests an ad and pumps the SDK until the callbacks it waits for are due.
 * Most checks compare the recorded events with an exact list, so their order matters as much as
 * their presence.
 */
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "engine/services/ads/SimulatedBannerView.h"

namespace engine::ads {
namespace {

using servicestest::EventRecorder;
using servicestest::TestAdsConfig;

class BannerViewTest : public ::testing::Test {
protected:
    // Replaces the whole SDK, so a view made afterwards belongs to the new one and gets the new
    // configuration. Tests that need other rates or times call this before Make.
    void Reset(const AdsSdkConfig& config) { sdk = std::make_unique<SimulatedAdsSdk>(config, DeliveryMode::Synchronous); }
    void SetUp() override {
        auto config = TestAdsConfig();
        // Density is the dpi divided by Android's 160 baseline, so 320 gives 2.
        config.screen = AdsSdkConfig::Screen{1280, 720, 320};  // density 2: 640 x 360 dp
        Reset(config);
    }
    std::shared_ptr<BannerView> Make(AdSize size = AdSize::Banner()) {
        auto view = sdk->CreateBannerView("unit-banner", size, AdPosition::Bottom);
        // All views made here write into the same recorder, so a test that needs a separate list
        // attaches its own.
        events.Attach(*view);
        return view;
    }
    std::unique_ptr<SimulatedAdsSdk> sdk;
    EventRecorder events;
};

TEST_F(BannerViewTest, ALoadedBannerShowsItselfAndRecordsOneImpressionWithItsPaidEvent) {
    auto view = Make();
    EXPECT_EQ(view->GetHeightInPixels(), 0) << "no size before an ad has loaded";
    EXPECT_FALSE(view->GetResponseInfo());
    view->LoadAd(AdRequest{});
    sdk->Pump(0.2);
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"loaded", "impression", "paid 4000"}));
    ASSERT_TRUE(view->GetResponseInfo());
    EXPECT_EQ(view->GetResponseInfo()->mediationAdapterClassName, "engine.ads.mediation.Network2Adapter");
    EXPECT_TRUE(std::static_pointer_cast<SimulatedBannerView>(view)->IsVisible());

    view->Hide();
    view->Show();
    // A full second passes so that an impression queued by the second Show would have been
    // delivered and counted.
    sdk->Pump(1);
    EXPECT_EQ(events.Events().size(), 3u) << "showing the same ad again records no new impression";
    EXPECT_EQ(sdk->Calls().Count("BannerView.Hide"), 1u);
    EXPECT_EQ(sdk->Calls().Count("BannerView.Show"), 1u);
}

TEST_F(BannerViewTest, AHiddenBannerLoadsButWaitsForShowToRecordItsImpression) {
    auto view = Make();
    view->Hide();
    view->LoadAd(AdRequest{});
    sdk->Pump(0.2);
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"loaded"}));
    view->Show();
    // Pumping by zero runs work that is already due without moving the clock, so the impression
    // comes from Show and not from further waiting.
    sdk->Pump(0);
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"loaded", "impression", "paid 4000"}));
}

TEST_F(BannerViewTest, SizesInPixelsFollowTheKindAndTheScreen) {
    struct Case {
        AdSize size;
        float width, height;
    };
    // Expected pixels are dp times the density of 2. A banner of 320 x 50 dp gives 640 x 100, a
    // rectangle of 300 x 250 dp gives 600 x 500, and an adaptive height of 54 dp gives 108.
    const std::vector<Case> cases = {
        {AdSize::Banner(), 640, 100},
        {AdSize::MediumRectangle(), 600, 500},
        {AdSize::SmartBanner(), 1280, 64},                             // 360 dp tall: 32 dp
        {AdSize::LandscapeAnchoredAdaptive(AdSize::FullWidth), 1280, 108},  // 15 % of 360 dp
        {AdSize::LandscapeAnchoredAdaptive(400), 800, 108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.ToString());
        auto view = sdk->CreateBannerView("unit", c.size, AdPosition::Top);
        view->LoadAd(AdRequest{});
        sdk->Pump(0.2);
        EXPECT_EQ(view->GetWidthInPixels(), c.width);
        EXPECT_EQ(view->GetHeightInPixels(), c.height);
        EXPECT_EQ(view->Position(), AdPosition::Top);
    }
}

TEST_F(BannerViewTest, ALoadFailureReportsItsErrorAndADestroyedViewGoesQuiet) {
    auto config = TestAdsConfig();
    // A fill rate of zero makes the request fail, which the recorder writes as "load failed 3".
    config.Of(AdFormat::Banner).fillRate = 0;
    Reset(config);
    auto failing = Make();
    failing->LoadAd(AdRequest{});
    sdk->Pump(0.2);
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"load failed 3"}));

    Reset(TestAdsConfig());
    EventRecorder quiet;
    auto view = sdk->CreateBannerView("unit", AdSize::Banner(), AdPosition::Top);
    quiet.Attach(*view);
    view->LoadAd(AdRequest{});
    view->Destroy();  // while the load is pending
    sdk->Pump(1);
    // Loading after Destroy is still entered in the call log but raises no event, which is why the
    // count below is 2 while the recorder stays empty.
    view->LoadAd(AdRequest{});
    sdk->Pump(1);
    EXPECT_TRUE(quiet.Events().empty());
    EXPECT_EQ(sdk->Calls().Count("BannerView.LoadAd"), 2u);
}

TEST_F(BannerViewTest, AShownBannerRefreshesAndAHiddenOneWaits) {
    auto config = TestAdsConfig();
    config.Of(AdFormat::Banner).refreshSeconds = 1;
    Reset(config);
    auto view = Make();
    view->LoadAd(AdRequest{});
    sdk->Pump(0.2);   // loaded at 0.2
    sdk->Pump(1.25);  // refreshed at 1.2, loaded again at 1.4
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"loaded", "impression", "paid 4000", "loaded", "impression",
                                                         "paid 4000"}));
    // The clock stands at 1.45 here. The ad loaded at 1.4 would be refreshed at 2.4, so hiding now
    // comes before that and the five seconds that follow would expose a refresh.
    view->Hide();
    sdk->Pump(5);
    EXPECT_EQ(events.Events().size(), 6u) << "no refresh while hidden";
    EXPECT_EQ(sdk->Calls().Count("BannerView.Refresh"), 1u);
}

TEST_F(BannerViewTest, AClickOpensAndClosesTheLandingPage) {
    auto config = TestAdsConfig();
    config.Of(AdFormat::Banner).clickRate = 1;
    config.Of(AdFormat::Banner).clickAfterSeconds = 0.5;
    config.Of(AdFormat::Banner).displaySeconds = 2;
    Reset(config);
    auto view = Make();
    view->LoadAd(AdRequest{});
    // The ad loads at 0.2 and the click follows 0.5 later, so both the click and the opened page
    // are due at 0.7.
    sdk->Pump(0.2 + 0.5);
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"loaded", "impression", "paid 4000", "clicked", "opened"}));
    // The landing page stays open for the configured 2 seconds, so it closes at 2.7.
    sdk->Pump(2);
    EXPECT_EQ(events.Events().back(), "closed");
}

}  // namespace
}  // namespace engine::ads
