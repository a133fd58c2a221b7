/*
 * Drives the simulated ads and consent SDKs and reads back what they report as visible. With
 * synchronous delivery the test moves time itself by pumping a number of seconds, and callbacks
 * arrive during the pump, so exact moments can be checked. Consent has a fixed order: update the
 * information, load a form, show it, answer it. The last test does without pumping and reads the
 * screen from a second thread while the SDKs work on their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AdsTestSupport.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/consent/SimulatedConsentSdk.h"

// What the simulated SDKs tell a window about their screen: the banners up and the consent form
// with its choices, and a person's answer to the form.

namespace engine {
namespace {

using ads::AdPosition;
using ads::AdSize;
using consent::ConsentConfig;
using consent::ConsentState;
using consent::FormError;

TEST(BannersOnScreenTest, OnlyLoadedVisibleViewsAreOnScreenWithTheirPlaceAndSize) {
    auto config = servicestest::TestAdsConfig();
    // The last number is the screen's dots per inch. Density is that over 160, here 2, so a banner
    // of 320 by 50 units takes 640 by 100 pixels and the rectangle's 250 units of height take 500.
    config.screen = ads::AdsSdkConfig::Screen{1280, 720, 320};
    ads::SimulatedAdsSdk sdk(config, DeliveryMode::Synchronous);
    auto top = sdk.CreateBannerView("unit-top", AdSize::Banner(), AdPosition::Top);
    auto big = sdk.CreateBannerView("unit-big", AdSize::MediumRectangle(), AdPosition::BottomLeft);
    auto dropped = sdk.CreateBannerView("unit-dropped", AdSize::Banner(), AdPosition::Center);
    EXPECT_TRUE(sdk.BannersOnScreen().empty()) << "nothing is shown before an ad loads";
    // A loop over pointers, because the views are owning handles that must stay with their
    // variables for the steps below.
    for (auto* v : {&top, &big, &dropped}) (*v)->LoadAd({});
    sdk.Pump(0.3);
    dropped.reset();  // its owner let it go without destroying it: gone from the screen too

    auto shown = sdk.BannersOnScreen();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].adUnitId, "unit-top");
    EXPECT_EQ(shown[0].position, AdPosition::Top);
    EXPECT_EQ(shown[0].size, AdSize::Banner());
    EXPECT_EQ(shown[0].widthPixels, 640);  // density 2
    EXPECT_EQ(shown[0].heightPixels, 100);
    EXPECT_EQ(shown[0].adapter, "engine.ads.mediation.Network2Adapter");
    EXPECT_EQ(shown[1].adUnitId, "unit-big");
    EXPECT_EQ(shown[1].position, AdPosition::BottomLeft);
    EXPECT_EQ(shown[1].heightPixels, 500);

    // Hiding can be undone and destroying cannot: the first view returns after Show, while the
    // second is gone for good.
    top->Hide();
    EXPECT_EQ(sdk.BannersOnScreen().size(), 1u);
    top->Show();
    big->Destroy();
    shown = sdk.BannersOnScreen();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].adUnitId, "unit-top");
}

// Brings the consent SDK to the point where a form is required, with a simulated user set to
// accept after five seconds.
class ConsentFormOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConsentConfig c;
        c.updateLatencySeconds = 0.1;
        c.formLoadLatencySeconds = 0.1;
        c.userDecisionSeconds = 5;
        c.userChoice = ConsentConfig::Choice::Accept;
        sdk = std::make_unique<consent::SimulatedConsentSdk>(c, DeliveryMode::Synchronous);
        // No callback is needed, because the outcome is read from the status after the pump, which
        // lasts just as long as the configured update latency.
        sdk->RequestConsentInfoUpdate({}, nullptr);
        sdk->Pump(0.1);
        ASSERT_EQ(sdk->GetConsentStatus(), ConsentState::Required);
    }
    // The callback runs inside the pump, so the local it fills is still alive. A load that fails
    // or does not arrive in time leaves the form null, which the tests assert against before using
    // it.
    std::shared_ptr<consent::ConsentForm> LoadForm() {
        std::shared_ptr<consent::ConsentForm> form;
        sdk->LoadConsentForm([&](auto f, auto) { form = f; });
        sdk->Pump(0.1);
        return form;
    }
    std::unique_ptr<consent::SimulatedConsentSdk> sdk;
};

// A person's choice answers the form at once: it is dismissed once, on the SDK's delivery, and the
// simulated user's later answer changes nothing.
TEST_F(ConsentFormOnScreenTest, APersonsChoiceAnswersTheFormOnceAndTheTimedAnswerIsDropped) {
    auto form = LoadForm();
    ASSERT_TRUE(form);
    EXPECT_FALSE(sdk->FormOnScreen());
    EXPECT_FALSE(sdk->AnswerForm(ConsentConfig::Choice::Reject)) << "no form is up yet";
    int dismissals = 0;
    // Starts out holding an error, so that finding it empty later proves the callback ran and
    // reported none.
    std::optional<FormError> error{FormError{}};
    form->Show([&](std::optional<FormError> e) {
        ++dismissals;
        error = e;
    });
    sdk->Pump(1.5);
    auto up = sdk->FormOnScreen();
    ASSERT_TRUE(up);
    EXPECT_DOUBLE_EQ(up->secondsShown, 1.5);
    EXPECT_EQ(up->choices, (std::vector{ConsentConfig::Choice::Accept, ConsentConfig::Choice::Reject}));
    EXPECT_FALSE(sdk->AnswerForm(ConsentConfig::Choice::Error)) << "not a choice the form offers";

    EXPECT_TRUE(sdk->AnswerForm(ConsentConfig::Choice::Reject));
    EXPECT_FALSE(sdk->FormOnScreen());
    EXPECT_EQ(dismissals, 0) << "the dismissal comes on the SDK's delivery, not inside the call";
    EXPECT_FALSE(sdk->AnswerForm(ConsentConfig::Choice::Accept)) << "answered already";
    // The pump runs well past the five seconds at which the simulated user would have accepted, so
    // a timed answer that was still pending would show up as a second dismissal.
    sdk->Pump(10);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(error);
    // Obtained means that the question was answered, not that the answer was yes; consent itself
    // is asked for separately.
    EXPECT_EQ(sdk->GetConsentStatus(), ConsentState::Obtained);
    EXPECT_FALSE(sdk->UserConsented()) << "the person's Reject stands over the configured Accept";
    // Four answers were attempted and one was taken. The refused ones leave no record.
    EXPECT_EQ(sdk->Calls().Count("ConsentForm.Answer"), 1u);
}

// Without a person the simulated user answers after the configured time, and while one form is
// up a second one is refused instead of never being answered.
TEST_F(ConsentFormOnScreenTest, TheSimulatedUserAnswersInTimeAndASecondFormIsRefused) {
    auto first = LoadForm();
    auto second = LoadForm();
    ASSERT_TRUE(first && second);
    int firstDismissals = 0;
    std::optional<FormError> secondError;
    first->Show([&](auto) { ++firstDismissals; });
    second->Show([&](std::optional<FormError> e) { secondError = e; });
    // Pumping zero seconds delivers what is already due without moving the clock, so the refusal
    // arrives while the first form's five seconds have not begun to run down.
    sdk->Pump(0);
    ASSERT_TRUE(secondError);
    EXPECT_EQ(secondError->errorCode, FormError::InvalidOperation);
    EXPECT_TRUE(sdk->FormOnScreen()) << "the first form stays up";
    // 4.9 seconds stay short of the configured 5, and the 0.2 that follow carry the total to 5.1
    // and past it.
    sdk->Pump(4.9);
    EXPECT_EQ(firstDismissals, 0);
    sdk->Pump(0.2);
    EXPECT_EQ(firstDismissals, 1);
    EXPECT_FALSE(sdk->FormOnScreen());
    EXPECT_TRUE(sdk->UserConsented());
}

// With a person at a window the form waits for their answer, however long they take.
TEST_F(ConsentFormOnScreenTest, AFormWaitingForAPersonStaysUntilAnswered) {
    sdk->WaitForPerson(true);
    auto form = LoadForm();
    ASSERT_TRUE(form);
    int dismissals = 0;
    form->Show([&](auto) { ++dismissals; });
    // Twelve times the simulated user's five seconds, so a timer still running would certainly
    // have answered by now.
    sdk->Pump(60);
    EXPECT_EQ(dismissals, 0);
    ASSERT_TRUE(sdk->FormOnScreen());
    EXPECT_EQ(sdk->GetConsentStatus(), ConsentState::Required);
    EXPECT_TRUE(sdk->AnswerForm(ConsentConfig::Choice::Accept));
    sdk->Pump(0);
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(sdk->UserConsented());
}

// A window reads the screen from its own thread while the SDKs call back on theirs.
TEST(OnScreenThreadTest, ReadingTheScreenWhileTheSdksWorkIsSafe) {
    // Latencies of a few milliseconds make loads, refreshes and callbacks overlap the reading
    // thread as often as possible.
    auto adsConfig = servicestest::TestAdsConfig();
    for (auto& f : adsConfig.formats) {
        f.loadLatencySeconds = 0.001;
        f.refreshSeconds = 0.002;
    }
    ads::SimulatedAdsSdk ads(adsConfig);
    ConsentConfig c;
    c.updateLatencySeconds = 0.001;
    c.formLoadLatencySeconds = 0.001;
    c.userDecisionSeconds = 0.05;
    consent::SimulatedConsentSdk consent(c);
    std::atomic<bool> stop{false};
    std::atomic<int> bannersSeen{0}, formsSeen{0};
    std::thread window([&] {
        while (!stop) {
            // The comparison counts as 0 or 1, so the total grows by one for each banner that has
            // a width, and reading the fields touches the returned copies while the SDK goes on.
            for (const auto& b : ads.BannersOnScreen()) bannersSeen += b.widthPixels > 0;
            if (auto f = consent.FormOnScreen()) formsSeen += !f->choices.empty();
        }
    });
    std::vector<std::shared_ptr<ads::BannerView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(ads.CreateBannerView("unit-" + std::to_string(i), AdSize::Banner(), AdPosition::Bottom));
        views.back()->LoadAd({});
    }
    std::atomic<bool> dismissed{false};
    // Each step starts inside the callback of the one before, which keeps the required order
    // without blocking the test's thread.
    consent.RequestConsentInfoUpdate({}, [&](auto) {
        consent.LoadConsentForm([&](std::shared_ptr<consent::ConsentForm> form, auto) {
            if (form) form->Show([&](auto) { dismissed = true; });
        });
    });
    while (formsSeen == 0 && !dismissed) std::this_thread::yield();
    // The result is left unchecked: the simulated user answers after 0.05 seconds and may have
    // been quicker. Either way the form gets an answer.
    consent.AnswerForm(ConsentConfig::Choice::Reject);
    for (int i = 0; i < 50 && bannersSeen == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    views[1]->Hide();
    views[2]->Destroy();
    // Waits for the dismissal to be delivered, which the flag checked below depends on.
    EXPECT_TRUE(consent.WaitUntilIdle(5));
    // The reader uses both SDKs and the counters, so it must be stopped and joined before any of
    // them goes out of scope.
    stop = true;
    window.join();
    EXPECT_TRUE(dismissed);
    EXPECT_GT(bannersSeen.load(), 0);
    EXPECT_EQ(ads.BannersOnScreen().size(), 1u) << "of three: one hidden, one destroyed";
}

}  // namespace
}  // namespace engine
