/*
 * Checks the simulated consent SDK, from the status update through loading a form to the user's
 * decision, and the parsing of its configuration. Most tests pump time by hand through one shared
 * helper, which records what each stage reported so that a table of cases can be compared with it.
 * The stages depend on each other: a form becomes available only through an update, and a loaded
 * form can be shown once. A separate test runs the same chain on the SDK's own thread.
 */
#include "engine/services/consent/SimulatedConsentSdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServicesTestSupport.h"
#include "engine/core/Log.h"

namespace engine::consent {
namespace {

// The helper that runs a flow pumps in steps that match these latencies, so the two have to change
// together. Region and user choice keep their defaults, which stand for an EEA user who accepts.
ConsentConfig FastConfig() {
    ConsentConfig c;
    c.deviceHashedId = "TESTHASH";
    c.updateLatencySeconds = 0.1;
    c.formLoadLatencySeconds = 0.1;
    c.userDecisionSeconds = 0.5;
    return c;
}

// The defaults describe an ordinary request: no debug geography, no test devices and no under-age
// tag.
ConsentRequestParameters Parameters(DebugGeography geography = DebugGeography::Disabled,
                                    std::vector<std::string> devices = {}, bool underAge = false) {
    ConsentRequestParameters p;
    p.tagForUnderAgeOfConsent = underAge;
    p.consentDebugSettings.debugGeography = geography;
    p.consentDebugSettings.testDeviceHashedIds = std::move(devices);
    return p;
}

// One pass of the usual flow: update, then load and show a form while one is available.
struct Flow {
    std::optional<FormError> updateError;
    bool formAvailable = false;
    ConsentState afterUpdate = ConsentState::Unknown;
    std::optional<FormError> loadError;
    bool shown = false;
    std::optional<FormError> dismissError;
    // Equals the status after the update when no form was shown, so cases without a form can still
    // be compared.
    ConsentState afterForm = ConsentState::Unknown;
};

// Needs a synchronous SDK, since time moves only through the pumps here. It stops at the first
// stage that yields nothing to continue with, and the later fields then keep their initial values.
Flow RunFlow(SimulatedConsentSdk& sdk, const ConsentRequestParameters& parameters) {
    Flow flow;
    bool updated = false;
    // The callbacks write into locals by reference, which works because each is pumped to
    // completion before this function returns.
    sdk.RequestConsentInfoUpdate(parameters, [&](std::optional<FormError> e) {
        updated = true;
        flow.updateError = e;
    });
    EXPECT_FALSE(updated) << "the callback never runs inside the call";
    sdk.Pump(0.1);
    EXPECT_TRUE(updated);
    flow.formAvailable = sdk.IsConsentFormAvailable();
    flow.afterUpdate = sdk.GetConsentStatus();
    // Set before the early returns below, so that a flow without a form reports its final status
    // too.
    flow.afterForm = flow.afterUpdate;
    if (flow.updateError || !flow.formAvailable) return flow;
    std::shared_ptr<ConsentForm> form;
    sdk.LoadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
        form = std::move(f);
        flow.loadError = e;
    });
    sdk.Pump(0.1);
    // A failed load hands over no form; its error is already stored in the flow.
    if (!form) return flow;
    form->Show([&](std::optional<FormError> e) {
        flow.shown = true;
        flow.dismissError = e;
    });
    sdk.Pump(0.4);
    EXPECT_FALSE(flow.shown) << "the user takes the configured time";
    // The two pumps add up to 0.55, just past the 0.5 the user needs, so the result does not hang
    // on rounding in the summed clock.
    sdk.Pump(0.15);
    flow.afterForm = sdk.GetConsentStatus();
    return flow;
}

TEST(ConsentSdkTest, FlowsFollowTheConfiguration) {
    struct Case {
        const char* name;
        std::function<void(ConsentConfig&)> configure;
        ConsentRequestParameters parameters;
        ConsentState afterUpdate;
        bool formAvailable;
        bool shown;
        ConsentState afterForm;
    };
    // Each row changes one thing about the default setup. With the region set to NotEEA, the debug
    // geography takes effect only if the device's own id, TESTHASH, is in the list: {"OTHER",
    // "TESTHASH"} gives Required, while {"OTHER"} alone leaves NotRequired. Declining also ends in
    // Obtained, because that status means the user has answered, not that the answer was yes.
    const std::vector<Case> cases = {
        {"EEA user accepts", [](ConsentConfig&) {}, Parameters(), ConsentState::Required, true, true,
         ConsentState::Obtained},
        {"EEA user declines", [](ConsentConfig& c) { c.userChoice = ConsentConfig::Choice::Reject; }, Parameters(),
         ConsentState::Required, true, true, ConsentState::Obtained},
        {"outside the EEA", [](ConsentConfig& c) { c.region = ConsentConfig::Region::NotEEA; }, Parameters(),
         ConsentState::NotRequired, false, false, ConsentState::NotRequired},
        {"obtained in an earlier run", [](ConsentConfig& c) { c.previousStatus = ConsentState::Obtained; },
         Parameters(), ConsentState::Obtained, true, true, ConsentState::Obtained},
        {"test device placed in the EEA",
         [](ConsentConfig& c) { c.region = ConsentConfig::Region::NotEEA; },
         Parameters(DebugGeography::EEA, {"OTHER", "TESTHASH"}), ConsentState::Required, true, true,
         ConsentState::Obtained},
        {"debug geography on an unlisted device", [](ConsentConfig& c) { c.region = ConsentConfig::Region::NotEEA; },
         Parameters(DebugGeography::EEA, {"OTHER"}), ConsentState::NotRequired, false, false, ConsentState::NotRequired},
        {"under the age of consent", [](ConsentConfig&) {}, Parameters(DebugGeography::Disabled, {}, true),
         ConsentState::NotRequired, false, false, ConsentState::NotRequired},
        {"no form set up", [](ConsentConfig& c) { c.formConfigured = false; }, Parameters(), ConsentState::Required,
         false, false, ConsentState::Required},
        {"form fails when shown", [](ConsentConfig& c) { c.userChoice = ConsentConfig::Choice::Error; }, Parameters(),
         ConsentState::Required, true, true, ConsentState::Required},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh configuration and SDK for each row keep a status obtained in one case from
        // reaching the next.
        auto config = FastConfig();
        c.configure(config);
        SimulatedConsentSdk sdk(config, DeliveryMode::Synchronous);
        const Flow flow = RunFlow(sdk, c.parameters);
        EXPECT_FALSE(flow.updateError);
        EXPECT_EQ(flow.afterUpdate, c.afterUpdate);
        EXPECT_EQ(flow.formAvailable, c.formAvailable);
        EXPECT_FALSE(flow.loadError);
        EXPECT_EQ(flow.shown, c.shown);
        // A dismissal error needs both a form that was shown and a user choice set to Error. In
        // that case the status also stays Required.
        EXPECT_EQ(flow.dismissError.has_value(), config.userChoice == ConsentConfig::Choice::Error && c.shown);
        EXPECT_EQ(flow.afterForm, c.afterForm);
        // Ads may be requested once consent is either answered or not needed. A form that failed
        // or was never set up leaves Required, which blocks them.
        EXPECT_EQ(sdk.CanRequestAds(),
                  c.afterForm == ConsentState::Obtained || c.afterForm == ConsentState::NotRequired);
    }
}

TEST(ConsentSdkTest, FailuresComeFromTheConfiguration) {
    auto config = FastConfig();
    config.updateError = FormError{FormError::Timeout, "Timed out."};
    SimulatedConsentSdk failingUpdate(config, DeliveryMode::Synchronous);
    const Flow updateFlow = RunFlow(failingUpdate, Parameters());
    ASSERT_TRUE(updateFlow.updateError);
    EXPECT_EQ(updateFlow.updateError->errorCode, FormError::Timeout);
    // A failed update leaves the status as it was before the first request.
    EXPECT_EQ(updateFlow.afterUpdate, ConsentState::Unknown);

    config = FastConfig();
    config.formLoadError = FormError{FormError::InternalError, "Load failed."};
    SimulatedConsentSdk failingLoad(config, DeliveryMode::Synchronous);
    const Flow loadFlow = RunFlow(failingLoad, Parameters());
    ASSERT_TRUE(loadFlow.loadError);
    EXPECT_EQ(loadFlow.loadError->message, "Load failed.");
    // The load error arrives instead of a form, so the flow ends before Show.
    EXPECT_FALSE(loadFlow.shown);
}

TEST(ConsentSdkTest, AFormShowsOnceAndLoadingWithoutAFormFails) {
    SimulatedConsentSdk sdk(FastConfig(), DeliveryMode::Synchronous);
    std::optional<FormError> noForm;
    // No update has run yet, so no form is known to be available. The failure still arrives
    // through the callback after the load latency and not as a direct result.
    sdk.LoadConsentForm([&](auto, std::optional<FormError> e) { noForm = e; });  // before any update
    sdk.Pump(0.1);
    ASSERT_TRUE(noForm);
    EXPECT_EQ(noForm->errorCode, FormError::InvalidOperation);

    // Completes a whole flow first. The form remains available once consent is obtained, so
    // another one can be loaded below.
    RunFlow(sdk, Parameters());
    std::shared_ptr<ConsentForm> form;
    sdk.LoadConsentForm([&](auto f, auto) { form = f; });
    sdk.Pump(0.1);
    ASSERT_TRUE(form);
    int dismissals = 0;
    std::optional<FormError> second;
    form->Show([&](auto) { ++dismissals; });
    // The second Show on the same form is refused through its own callback, while the first
    // dismissal is still delivered once. Pumping a full second covers the user's 0.5 as well.
    form->Show([&](std::optional<FormError> e) { second = e; });
    sdk.Pump(1);
    EXPECT_EQ(dismissals, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->errorCode, FormError::InvalidOperation);
    const auto update = sdk.Calls().CallsNamed("ConsentInformation.Update");
    ASSERT_EQ(update.size(), 1u);
    // Arguments are logged as text: 0 for the disabled geography, then the device list, then false
    // for the under-age tag.
    EXPECT_EQ(update[0].args, (std::vector<std::string>{"0", "", "false"}));
    // One call comes from the flow and two from the form above, so the refused call is counted as
    // well.
    EXPECT_EQ(sdk.Calls().Count("ConsentForm.Show"), 3u);

    // Resetting forgets both the obtained status and the available form, which takes the SDK back
    // to its state before any update.
    sdk.Reset();
    EXPECT_EQ(sdk.GetConsentStatus(), ConsentState::Unknown);
    EXPECT_FALSE(sdk.IsConsentFormAvailable());
}

TEST(ConsentSdkTest, TheDebugGeographyOnAnUnlistedDeviceNamesTheDevicesHashedId) {
    LogCapture log;
    SimulatedConsentSdk sdk(FastConfig(), DeliveryMode::Synchronous);
    // Nothing is pumped afterwards, so the message has to be logged inside the call itself.
    // Passing no callback is accepted.
    sdk.RequestConsentInfoUpdate(Parameters(DebugGeography::NotEEA, {"SOMEONE-ELSE"}), nullptr);
    EXPECT_TRUE(log.ContainsPart("this device's hashed id is TESTHASH"));
}

TEST(ConsentSdkThreadTest, CallbacksComeOnTheSdkThread) {
    auto config = FastConfig();
    config.updateLatencySeconds = 0.002;
    config.formLoadLatencySeconds = 0.002;
    config.userDecisionSeconds = 0.002;
    // Without a delivery mode the SDK uses its own thread, so nothing here calls Pump.
    SimulatedConsentSdk sdk(config);
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::atomic<bool> dismissed{false};
    // The flow chains from callback to callback, as a consent component does.
    sdk.RequestConsentInfoUpdate(Parameters(), [&](std::optional<FormError>) {
        // The comparison adds 1 when the callback runs away from the main thread, and 0 otherwise.
        offMain += std::this_thread::get_id() != mainThread;
        sdk.LoadConsentForm([&](std::shared_ptr<ConsentForm> form, std::optional<FormError>) {
            offMain += std::this_thread::get_id() != mainThread;
            form->Show([&](std::optional<FormError>) {
                offMain += std::this_thread::get_id() != mainThread;
                dismissed = true;
            });
        });
    });
    // Each callback schedules the next, so idle has to mean that the whole chain is finished. The
    // wait also keeps the locals captured by reference alive until the last callback is done.
    ASSERT_TRUE(sdk.WaitUntilIdle(5));
    EXPECT_TRUE(dismissed);
    // One for each of the update, load and dismissal callbacks.
    EXPECT_EQ(offMain.load(), 3);
    EXPECT_EQ(sdk.GetConsentStatus(), ConsentState::Obtained);
}

TEST(ConsentConfigTest, TheShippedConfigurationReadsAndBadMembersAreNamed) {
    {
        LogCapture log;
        const auto config = ConsentConfig::Load(servicestest::Asset("services/consent.json"));
        // An empty log means that no member of the shipped file was rejected; the messages are
        // printed if there are some.
        EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
        EXPECT_EQ(config.region, ConsentConfig::Region::NotEEA);
        EXPECT_EQ(config.userChoice, ConsentConfig::Choice::Accept);
    }
    LogCapture log;
    // Two members are invalid and one is valid, which shows that a bad member is reported without
    // discarding the rest of the text.
    const auto config = ConsentConfig::Parse(
        R"({"region": "Mars", "userDecisionSeconds": -2, "updateError": {"code": 3, "message": "Timed out."}})", "c.json");
    EXPECT_TRUE(log.ContainsPart("consent configuration c.json: region must be one of EEA, NotEEA"));
    EXPECT_TRUE(log.ContainsPart("consent configuration c.json: userDecisionSeconds must be from 0"));
    EXPECT_EQ(config.region, ConsentConfig::Region::EEA);
    // This is the fallback for the refused -2, not the same number with its sign removed; the
    // unknown region falls back to EEA in the same way.
    EXPECT_DOUBLE_EQ(config.userDecisionSeconds, 2);
    ASSERT_TRUE(config.updateError);
    EXPECT_EQ(config.updateError->message, "Timed out.");
}

}  // namespace
}  // namespace engine::consent
