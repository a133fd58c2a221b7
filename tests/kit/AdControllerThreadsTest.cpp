#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/KitServices.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using kit::AdController;
using AdType = kit::AdController::AdType;

// The SDK on its own thread, as on a device: every result and ad event is handed to the main
// thread, where the controller's state lives (ThreadSanitizer watches this test).
class AdControllerThreadsTest : public kittest::AdControllerFixture {
protected:
    AdControllerThreadsTest() { UseThreadedSdk(); }
};

TEST_F(AdControllerThreadsTest, LoadShowAndCloseFromTheSdksThreadAreHandledOnTheMainThread) {
    auto& c = AddController();
    c.isFirstAdsFlowdone = true;
    c.canShowAds = true;
    c.sendAdPaidEvents = true;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id closedOn;
    int key = 0;
    AdController::videoAdClosedMethod.Add({[&] { closedOn = std::this_thread::get_id(); }, &key});

    c.RequestAndLoadInterstitialAd();
    c.RequestAndLoadRewardedAd();  // waits in the list for the interstitial
    ASSERT_TRUE(FramesUntil([&] { return c.interstitialAd != nullptr; }));
    ASSERT_TRUE(FramesUntil([&] { return c.rewardedAd != nullptr; })) << "issued from the list by the result";
    c.ShowAd(AdType::INTERSTITIAL);
    c.ShowAdAfterTheCounter();
    ASSERT_TRUE(FramesUntil([&] { return log->Contains("(------ CLOSED INTERSTITIAL AD ------"); }));
    EXPECT_TRUE(log->Contains("(------ PAID EVENT INTERSTITIAL AD ------"));
    EXPECT_EQ(closedOn, mainThread);
    EXPECT_TRUE(FramesUntil([&] { return sdk->Calls().Count("InterstitialAd.Load") == 2; }));
}

}  // namespace
