/*
 * Drives AdController's three banner kinds (normal, adaptive and native, also called the big
 * banner) against a simulated ads SDK. A show call creates a view and sets the kind's request
 * flag; the SDK's callbacks later clear the flag, raise the controller's static events and write
 * the log, and the tests read all three. Callbacks become visible only after the SDK has been
 * pumped and a frame has run, which Run does in that order. The last test lets the SDK deliver on
 * its own thread instead and checks that the events still arrive on the main thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/services/ads/SimulatedAdsSdk.h"
#include "engine/services/ads/SimulatedBannerView.h"
#include "engine/services/analytics/JsonLinesFile.h"
#include "engine/storage/Settings.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/KitServices.h"
#include "tests/kit/AdControllerFixture.h"
#include "tests/kit/KitFixture.h"

namespace {

using engine::ads::AdFormat;
using engine::ads::AdsSdkConfig;
using engine::ads::SimulatedAdsSdk;
using engine::ads::SimulatedBannerView;
using kit::AdConstants;
using kit::AdController;
using Kind = AdController::BannerAdTypes;

// Shared by the normal and the adaptive kind; the native kind has a unit of its own.
constexpr const char* bannerUnit = "unit-banner";
constexpr const char* nativeUnit = "unit-big-banner";
constexpr const char* activeValuesKey = "RemoteConfig.ActiveValues";

// Takes chance out of the SDK: each load is filled after 0.5 s, nobody clicks, and with equal
// minimum and maximum an impression pays exactly 1500 micros, which is 0.0015 USD. Tests that need
// failures or clicks change the configuration themselves.
AdsSdkConfig QuietConfig() {
    AdsSdkConfig config = AdsSdkConfig::Default();
    auto& banner = config.Of(AdFormat::Banner);
    banner.fillRate = 1;
    banner.loadLatencySeconds = 0.5;
    banner.refreshSeconds = 0;
    banner.clickRate = 0;
    banner.paid = {.minMicros = 1500, .maxMicros = 1500, .currencyCode = "USD"};
    return config;
}

// The controller with its banner units, an ads SDK whose callbacks the test delivers (in step with
// the frames, or on the SDK's own thread), the internet known to work and counters on the three
// kinds' loaded-or-shown-again and failed events.
class BannerTest : public kittest::KitFixture {
protected:
    // The services, the internet flag and the remote values are in place before the controller is
    // created, so it never sees a half-prepared environment.
    explicit BannerTest(engine::DeliveryMode mode = engine::DeliveryMode::Synchronous) {
        sdk = std::make_unique<SimulatedAdsSdk>(QuietConfig(), mode);
        // Only a raw pointer is handed over; the fixture keeps ownership and must keep the SDK
        // alive as long as the controller may use it.
        kit::KitServices::Use({.ads = sdk.get()});
        AdConstants::isInternetAvaialble = true;
        UseRemoteValues(R"({"Banner_Ad_Active": "true", "BigBanner_Ad_Active": "true"})");
        auto object = std::make_unique<engine::GameObject>("AdController");
        controller = object->AddComponent<AdController>();
        controller->ANDROID_Banner = bannerUnit;
        controller->ANDROID_NativeBanner = nativeUnit;
        controller->sendAdPaidEvents = true;
        // The runtime owns the object from here on; the controller member is a plain pointer that
        // is valid until the runtime is reset.
        runtime->AddRoot(std::move(object));
        // The events are static and outlive the fixture. Each handler is therefore tagged with
        // this, the key by which the destructor removes it again.
        for (auto* event : {&AdController::bannerLoadingSuccessfulMethod,
                            &AdController::adaptiveBannerLoadingSuccessfulMethod, &AdController::nativeBannerShowMethod})
            event->Add({[this, event] { ++shown[Index(event)]; }, this});
        for (auto* event : {&AdController::bannerLoadingFailedMethod, &AdController::adaptiveBannerLoadingFailedMethod,
                            &AdController::nativeBannerLoadingFailedMethod})
            event->Add({[this, event] { ++failed[Index(event)]; }, this});
    }
    ~BannerTest() override {
        // Handlers go first, since they write to members of this fixture and a later test raising
        // the same static event would call into a dead object.
        for (auto* event : {&AdController::bannerLoadingSuccessfulMethod,
                            &AdController::adaptiveBannerLoadingSuccessfulMethod, &AdController::nativeBannerShowMethod,
                            &AdController::bannerLoadingFailedMethod, &AdController::adaptiveBannerLoadingFailedMethod,
                            &AdController::nativeBannerLoadingFailedMethod})
            event->Remove({nullptr, this});
        // Tear-down runs from user to used: the runtime with the controller and its views, then
        // the remote configuration, then the SDK they called.
        runtime.reset();
        engine::RemoteConfig::SetDefaultInstance(nullptr);
        sdk.reset();
    }

    // Maps an event to its kind by address, the success and failure events of one kind sharing a
    // slot. The slots must equal the numeric values of BannerAdTypes, because the tests read shown
    // and failed with the kind cast to int.
    static int Index(const kit::AdControllerEvent<>* event) {
        if (event == &AdController::bannerLoadingSuccessfulMethod || event == &AdController::bannerLoadingFailedMethod)
            return 0;
        if (event == &AdController::adaptiveBannerLoadingSuccessfulMethod ||
            event == &AdController::adaptiveBannerLoadingFailedMethod)
            return 1;
        return 2;
    }

    // The active values the remote configuration client starts with, as a stored earlier run left them.
    void UseRemoteValues(const std::string& json) {
        // Stored before the client is built, because the client picks the values up when it
        // starts. Replacing the default instance lets a test change the values after the
        // constructor has set its own.
        engine::Settings::SetString(activeValuesKey, json);
        engine::RemoteConfigOptions options;
        options.source = (folder / "no_remote_config.json").string();
        options.http = http;
        engine::RemoteConfig::SetDefaultInstance(std::make_unique<engine::RemoteConfig>(options));
    }

    // Frames for `seconds`, the SDK's callbacks falling due in step with them.
    void Run(double seconds) {
        // The small margin absorbs rounding in the summed frame times. Were the step 0.1 s, ten
        // frames would add up to 0.9999999999999999, and Run(1) would play an eleventh without it.
        const double end = runtime->realTime + seconds - 1e-9;
        while (runtime->realTime < end) {
            // Pumped before the frame, so that a callback falling due in this step is handled on
            // the main thread in the same step.
            sdk->Pump(runtime->Options().fixedStep);
            runtime->Frame();
        }
    }

    // Returns the controller's own pointer by reference, so a later call sees a view that was
    // replaced or dropped. Whatever is neither BANNER nor ADAPTIVE is taken as NATIVE.
    std::shared_ptr<engine::ads::BannerView>& ViewOf(Kind kind) {
        return kind == Kind::BANNER ? controller->bannerView
               : kind == Kind::ADAPTIVE ? controller->adaptiveBannerView
                                        : controller->nativeBannerView;
    }
    bool Requested(Kind kind) const {
        return kind == Kind::BANNER ? controller->isBannerAdBeingRequested
               : kind == Kind::ADAPTIVE ? controller->isAdaptiveBannerBeingRequested
                                        : controller->isNativeBannerAdBeingRequested;
    }
    // Null when the kind has no view. The result does not own the view, so a test that looks at it
    // after the controller lets go must hold the shared pointer as well.
    SimulatedBannerView* Simulated(Kind kind) { return dynamic_cast<SimulatedBannerView*>(ViewOf(kind).get()); }
    std::size_t Calls(const char* name) const { return sdk->Calls().Count(name); }
    // One SDK format serves all three kinds, so the rate applies to each of them: 0 makes loads
    // fail, 1 makes them succeed.
    void SetBannerFill(double rate) {
        auto banner = sdk->FormatConfig(AdFormat::Banner);
        banner.fillRate = rate;
        sdk->SetFormatConfig(AdFormat::Banner, banner);
    }

    std::unique_ptr<SimulatedAdsSdk> sdk;
    AdController* controller = nullptr;
    // Indexed by kind: 0 normal, 1 adaptive, 2 native. shown counts loads as well as repeated
    // shows of a loaded view.
    int shown[3] = {0, 0, 0};
    int failed[3] = {0, 0, 0};
};

// What differs between the kinds: the ad unit, the size as the SDK records it, and the log lines
// for a request and a load.
struct KindCase {
    const char* name;
    Kind kind;
    const char* unit;
    const char* size;
    const char* requestLine;
    const char* loadedLine;
};

class BannerKinds : public BannerTest, public testing::WithParamInterface<KindCase> {};

TEST_P(BannerKinds, FirstShowMakesAndLoadsOneViewAndASecondShowWhileItLoadsMakesNoOther) {
    const KindCase& c = GetParam();
    const int k = static_cast<int>(c.kind);
    controller->ShowBannerAd(c.kind);
    ASSERT_TRUE(ViewOf(c.kind));
    EXPECT_TRUE(Requested(c.kind));
    // The view is created inside the show call itself, so the record is there before any time has
    // passed.
    const auto creates = sdk->Calls().CallsNamed("BannerView.Create");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].args, (std::vector<std::string>{c.unit, c.size, "0"}));
    EXPECT_TRUE(log->Contains(c.requestLine));

    controller->ShowBannerAd(c.kind);  // still loading: the flag stops it
    // One second covers the 0.5 s load latency, so a second request, had one been made, would have
    // landed too.
    Run(1);
    EXPECT_EQ(Calls("BannerView.Create"), 1u);
    EXPECT_EQ(Calls("BannerView.LoadAd"), 1u);
    EXPECT_EQ(log->Count(c.requestLine), 1);
    EXPECT_FALSE(Requested(c.kind));
    EXPECT_TRUE(log->Contains(c.loadedLine));
    EXPECT_EQ(shown[k], 1);
    EXPECT_TRUE(Simulated(c.kind)->IsVisible()) << "the SDK shows a loaded view by itself";
}

TEST_P(BannerKinds, HiddenViewIsShownAgainWithoutANewLoad) {
    const KindCase& c = GetParam();
    const int k = static_cast<int>(c.kind);
    controller->ShowBannerAd(c.kind);
    Run(1);
    // A copy of the pointer, kept to prove that the same view comes back.
    const auto first = ViewOf(c.kind);
    controller->HideBannerAd(c.kind);
    Run(0.1);
    EXPECT_FALSE(Simulated(c.kind)->IsVisible());
    EXPECT_EQ(ViewOf(c.kind), first) << "hidden, not destroyed";
    // Cleared so that the check for the loaded line concerns the second show alone.
    log->Clear();

    controller->ShowBannerAd(c.kind);
    EXPECT_EQ(ViewOf(c.kind), first);
    EXPECT_TRUE(Simulated(c.kind)->IsVisible());
    EXPECT_EQ(shown[k], 2) << "the loaded-or-shown-again event comes again";
    EXPECT_EQ(Calls("BannerView.LoadAd"), 1u);
    EXPECT_FALSE(log->Contains(c.loadedLine));
}

TEST_P(BannerKinds, LoadFailureDestroysTheViewAndTheNextShowMakesANewOne) {
    const KindCase& c = GetParam();
    const int k = static_cast<int>(c.kind);
    SetBannerFill(0);
    controller->ShowBannerAd(c.kind);
    auto* firstView = Simulated(c.kind);
    // Keeps the failed view alive once the controller drops it. Without it firstView would dangle,
    // and the new view could be given the same address, which would spoil the comparison below.
    const auto keep = ViewOf(c.kind);
    Run(1);
    EXPECT_FALSE(ViewOf(c.kind));
    EXPECT_TRUE(firstView->IsDestroyed());
    // A failure clears the request flag as a success does; that is what lets the next show
    // through.
    EXPECT_FALSE(Requested(c.kind));
    EXPECT_EQ(failed[k], 1);
    EXPECT_EQ(shown[k], 0);

    SetBannerFill(1);
    controller->ShowBannerAd(c.kind);
    Run(1);
    EXPECT_EQ(Calls("BannerView.Create"), 2u);
    ASSERT_TRUE(ViewOf(c.kind));
    EXPECT_NE(ViewOf(c.kind), keep);
    EXPECT_TRUE(Simulated(c.kind)->IsVisible());
    EXPECT_EQ(shown[k], 1);
}

TEST_P(BannerKinds, DestroyWhileLoadingLeavesTheKindBlocked) {
    const KindCase& c = GetParam();
    controller->ShowBannerAd(c.kind);
    controller->DestroyBannerAd(c.kind);
    EXPECT_FALSE(ViewOf(c.kind));
    // Twice the load latency passes, so the flag checked next is not merely waiting for a late
    // callback. The following show is refused because of it, and the create count stays at 1.
    Run(1);
    EXPECT_TRUE(Requested(c.kind)) << "the destroyed view never clears its flag";
    controller->ShowBannerAd(c.kind);
    Run(1);
    EXPECT_EQ(Calls("BannerView.Create"), 1u);
    EXPECT_FALSE(ViewOf(c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BannerKinds,
    testing::Values(KindCase{"Banner", Kind::BANNER, bannerUnit, "320x50", "------ REQUESTING BANNER AD -------",
                             "------ BANNER AD LOADED -------"},
                    KindCase{"Adaptive", Kind::ADAPTIVE, bannerUnit, "ANCHORED_ADAPTIVE_LANDSCAPE(FULL_WIDTH)",
                             "------ REQUESTING ADAPTIVE BANNER AD -------", "------ ADAPTIVE BANNER AD LOADED -------"},
                    KindCase{"BigBanner", Kind::NATIVE, nativeUnit, "300x250", "------ REQUESTING NATIVE BANNER AD -------",
                             "------ NATIVE BANNER AD LOADED -------"}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// One set of stored remote values and the number of views, 0 or 1, that each of the two game
// entries should make from it.
struct SwitchCase {
    const char* name;
    const char* values;  // the active remote values
    int bannerViews;     // views ShowBannerAd() makes
    int bigBannerViews;  // views showNativeBannerAd() makes
};

class RemoteSwitches : public BannerTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(RemoteSwitches, GateTheGameEntries) {
    const SwitchCase& c = GetParam();
    // Replaces the values from the constructor, which had both switches on.
    UseRemoteValues(c.values);
    controller->ShowBannerAd();
    controller->showNativeBannerAd();
    EXPECT_EQ(controller->bannerView != nullptr, c.bannerViews == 1);
    EXPECT_EQ(controller->nativeBannerView != nullptr, c.bigBannerViews == 1);
    // The total guards against a view that was made but not kept: for Both it must be 1 + 1 = 2.
    EXPECT_EQ(Calls("BannerView.Create"), static_cast<std::size_t>(c.bannerViews + c.bigBannerViews));
}

// A switch is on for true, "true" and "1", and off for false, "false" and a missing key, so
// nothing is shown until values have been fetched once.
INSTANTIATE_TEST_SUITE_P(
    Values, RemoteSwitches,
    testing::Values(SwitchCase{"NeverFetched", "{}", 0, 0},
                    SwitchCase{"Off", R"({"Banner_Ad_Active": "false", "BigBanner_Ad_Active": false})", 0, 0},
                    SwitchCase{"OnlyBanner", R"({"Banner_Ad_Active": true})", 1, 0},
                    SwitchCase{"OnlyBigBanner", R"({"BigBanner_Ad_Active": "true"})", 0, 1},
                    SwitchCase{"Both", R"({"Banner_Ad_Active": "true", "BigBanner_Ad_Active": "1"})", 1, 1}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Takes away one condition at a time, each alone enough to stop the request.
TEST_F(BannerTest, NoRequestWithoutTheBannerUnitTheShowSwitchOrTheInternet) {
    controller->ANDROID_Banner.clear();
    controller->ShowBannerAd(Kind::BANNER);
    controller->ShowBannerAd(Kind::ADAPTIVE);  // the same unit
    AdConstants::showNativeBannerAd = false;
    controller->ShowBannerAd(Kind::NATIVE);
    // Put back so that the next call can be stopped by the missing internet only.
    AdConstants::showNativeBannerAd = true;
    AdConstants::isInternetAvaialble = false;
    controller->ShowBannerAd(Kind::NATIVE);
    // A value outside the enum matches no kind and must do nothing.
    controller->ShowBannerAd(static_cast<Kind>(7));
    Run(1);
    EXPECT_EQ(Calls("BannerView.Create"), 0u);
    EXPECT_FALSE(log->ContainsPart("REQUESTING")) << "a refused request logs nothing";
}

TEST_F(BannerTest, ScreenChangesSwapTheTwoGameBannersWithoutReloading) {
    // Menu, pause opened, pause closed, loading begins, loading ends, menu again.
    controller->HideBannerAd(Kind::NATIVE);
    controller->ShowBannerAd();
    Run(1);
    // The second round finds both views loaded, so any further create or load would come from a
    // swap.
    for (int round = 0; round < 2; ++round) {
        controller->HideBannerAd(Kind::BANNER);
        controller->showNativeBannerAd();
        Run(1);
        EXPECT_FALSE(Simulated(Kind::BANNER)->IsVisible());
        EXPECT_TRUE(Simulated(Kind::NATIVE)->IsVisible());
        controller->HideBannerAd(Kind::NATIVE);
        controller->ShowBannerAd();
        Run(0.1);
        EXPECT_TRUE(Simulated(Kind::BANNER)->IsVisible());
        EXPECT_FALSE(Simulated(Kind::NATIVE)->IsVisible());
    }
    EXPECT_EQ(Calls("BannerView.Create"), 2u);
    EXPECT_EQ(Calls("BannerView.LoadAd"), 2u);
    // The normal banner counts one load and two returns, 1 + 2 = 3; the native one loads in the
    // first round and returns in the second, 1 + 1 = 2.
    EXPECT_EQ(shown[0], 3);
    EXPECT_EQ(shown[2], 2);
}

// The paid lines expected in the log for one kind with sendAdPaidEvents on or off; an empty list
// means that the payment leaves no trace there.
struct PaidCase {
    const char* name;
    Kind kind;
    bool sendAdPaidEvents;
    std::vector<std::string> lines;  // in this order
};

class BannerPaid : public BannerTest, public testing::WithParamInterface<PaidCase> {};

TEST_P(BannerPaid, LogsByKindAndSetting) {
    const PaidCase& c = GetParam();
    controller->sendAdPaidEvents = c.sendAdPaidEvents;
    controller->ShowBannerAd(c.kind);
    Run(1);
    std::vector<std::string> paidLines;
    // Collects in log order any line with "paid" in either case, so an unexpected extra line fails
    // the comparison as well as a missing one.
    for (const auto& line : log->Texts())
        if (line.find("paid") != std::string::npos || line.find("PAID") != std::string::npos) paidLines.push_back(line);
    EXPECT_EQ(paidLines, c.lines);
    // The impression is logged in all six cases, which shows that an empty list comes from the
    // setting and not from an ad that was never displayed.
    EXPECT_TRUE(log->Contains("Banner view recorded an impression."));
}

// The setting does not act alike on the three kinds. It silences the normal banner completely, the
// adaptive one has no line with the amount even when it is on, and the native one logs the amount
// either way and drops only its PAID EVENT line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BannerPaid,
    testing::Values(
        PaidCase{"BannerOn", Kind::BANNER, true, {"Banner view paid 1500 USD.", "------ PAID EVENT BannerAd -------"}},
        PaidCase{"BannerOff", Kind::BANNER, false, {}},
        PaidCase{"AdaptiveOn", Kind::ADAPTIVE, true, {"------ PAID EVENT Adaptive BannerAd -------"}},
        PaidCase{"AdaptiveOff", Kind::ADAPTIVE, false, {}},
        PaidCase{"BigBannerOn", Kind::NATIVE, true, {"Banner view paid 1500 USD.", "------ PAID EVENT NATIVE BANNER -------"}},
        PaidCase{"BigBannerOff", Kind::NATIVE, false, {"Banner view paid 1500 USD."}}),
    [](const testing::TestParamInfo<PaidCase>& info) { return std::string(info.param.name); });

// The analytics manager on the cloud back end: the words of the loaded kinds (none for a banner
// shown again) and each kind's paid revenue kept under its own running total.
TEST_F(BannerTest, LoadsAreReportedByWordAndPaidRevenueIsKeptPerKind) {
    auto object = std::make_unique<engine::GameObject>("Analytics");
    object->AddComponent<kit::CorvelindAnalysisManager>()->analyticsType = kit::AnalyticsType::CLOUD;
    runtime->AddRoot(std::move(object));
    controller->ShowBannerAd(Kind::BANNER);
    controller->ShowBannerAd(Kind::NATIVE);
    Run(1);
    controller->HideBannerAd(Kind::BANNER);
    // Shows the loaded view again; the word BANNER must still appear only once in the list below.
    controller->ShowBannerAd(Kind::BANNER);
    Run(0.5);
    std::vector<std::string> words;
    for (const auto& e : engine::JsonLinesFile::ReadAll(cloud->File()))
        if (e.at("event") == "Ads_Analysis") words.push_back(e.at("params").at("Ads"));
    // Sorted because both loads fall due together and their order is not what is tested.
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"BANNER", "NATIVE_BANNER"}));
    // 1500 micros divided by 1,000,000 give 0.0015. Each kind holds just its own payment; a shared
    // total would read 0.003.
    EXPECT_EQ(engine::Settings::GetString("tROASBANNER"), "0.0015");
    EXPECT_EQ(engine::Settings::GetString("tROASNATIVE"), "0.0015");
    // The adaptive kind was never shown, so its total was never created.
    EXPECT_FALSE(engine::Settings::HasKey("tROASADAPTIVE"));
}

// The SDK raised an event of a view that was destroyed before the main thread got to it, and a new
// view of the same kind is loading by then: the old view's event must not touch the new one.
TEST_F(BannerTest, AnOldViewsQueuedEventLeavesItsSuccessorAlone) {
    auto banner = sdk->FormatConfig(AdFormat::Banner);
    banner.clickRate = 1;
    // The load lands at 0.5 s and the click follows 0.2 s later, at about 0.7 s. Run stops at 0.6
    // s, before the click, and the bare Pump carries the SDK to 0.9 s, past it.
    banner.clickAfterSeconds = 0.2;
    sdk->SetFormatConfig(AdFormat::Banner, banner);
    controller->ShowBannerAd(Kind::BANNER);
    Run(0.6);  // loaded and shown
    ASSERT_FALSE(controller->isBannerAdBeingRequested);
    sdk->Pump(0.3);  // the user opens the banner: raised, not yet handled on the main thread
    controller->DestroyBannerAd(Kind::BANNER);
    controller->ShowBannerAd(Kind::BANNER);
    ASSERT_TRUE(controller->isBannerAdBeingRequested);
    // The first frame since the click: the queued event is handled now, when its view is gone and
    // the successor holds the controller's field.
    runtime->Frame();
    EXPECT_FALSE(log->Contains("------ SHOWING BANNER AD -------"));
    EXPECT_TRUE(controller->isBannerAdBeingRequested) << "the new view is still loading";
    // The successor must still finish its own load, so ignoring the old event has not cut off the
    // new view's callbacks.
    Run(1);
    EXPECT_FALSE(controller->isBannerAdBeingRequested);
    EXPECT_EQ(Calls("BannerView.Create"), 2u);
}

// The SDK on its own thread, as a real one delivers: every handler's work reaches the main thread.
class ThreadedBannerTest : public BannerTest {
protected:
    // Millisecond delays make loads, clicks and closings overlap the frames of the test, so the
    // hand-over between the threads is exercised many times in a short run.
    ThreadedBannerTest() : BannerTest(engine::DeliveryMode::OwnThread) {
        auto banner = sdk->FormatConfig(AdFormat::Banner);
        banner.loadLatencySeconds = 0.01;
        banner.clickRate = 1;
        banner.clickAfterSeconds = 0.005;
        banner.displaySeconds = 0.005;
        sdk->SetFormatConfig(AdFormat::Banner, banner);
        const auto main = std::this_thread::get_id();
        // Tagged with the address of offMain and not with this, which the base class uses for its
        // own handler on the same event; each destructor thus removes only what its class added.
        AdController::bannerLoadingSuccessfulMethod.Add(
            {[this, main] { offMain += std::this_thread::get_id() != main; }, &offMain});
    }
    // Runs before the base destructor and before offMain is gone, so the static event never holds
    // a handler pointing at a dead counter.
    ~ThreadedBannerTest() override { AdController::bannerLoadingSuccessfulMethod.Remove({nullptr, &offMain}); }

    bool FramesUntil(const std::function<bool()>& done) { return kittest::FramesUntil(*runtime, done); }

    // Atomic because a handler called on the wrong thread, the very case it counts, would write it
    // while the main thread runs.
    std::atomic<int> offMain{0};
};

TEST_F(ThreadedBannerTest, ScreenChangesWhileTheSdkDeliversOnItsOwnThread) {
    for (int round = 0; round < 20; ++round) {
        // The two kinds are swapped with a single frame between, usually sooner than a load can
        // finish, so hide and show calls also meet views that are still loading.
        controller->ShowBannerAd();
        controller->HideBannerAd(Kind::NATIVE);
        runtime->Frame();
        controller->HideBannerAd(Kind::BANNER);
        controller->showNativeBannerAd();
        runtime->Frame();
        // True in rounds 4, 9, 14 and 19, so the views are destroyed and made anew four times.
        if (round % 5 == 4) {
            // A view destroyed while it loads would block its kind for good: let the loads land.
            ASSERT_TRUE(FramesUntil(
                [&] { return !controller->isBannerAdBeingRequested && !controller->isNativeBannerAdBeingRequested; }));
            controller->DestroyBannerAd(Kind::BANNER);
            controller->DestroyBannerAd(Kind::NATIVE);
        }
    }
    controller->ShowBannerAd();
    controller->showNativeBannerAd();
    ASSERT_TRUE(FramesUntil([&] {
        return !controller->isBannerAdBeingRequested && !controller->isNativeBannerAdBeingRequested &&
               log->Count("Banner view full screen content closed.") >= 2;
    })) << "the views' events never reached the main thread";
    // First the SDK runs out of work, then one frame handles what it queued last; only then is the
    // counter final.
    ASSERT_TRUE(sdk->WaitUntilIdle(2));
    runtime->Frame();
    EXPECT_EQ(offMain.load(), 0) << "the controller's events are raised on the main thread";
    // Proves that the event was raised at all; otherwise a count of zero off the main thread would
    // mean nothing.
    EXPECT_GT(shown[0], 0);
    EXPECT_TRUE(controller->bannerView && controller->nativeBannerView);
}

}  // namespace
