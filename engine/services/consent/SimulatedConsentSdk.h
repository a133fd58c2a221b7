#pragma once
#include <filesystem>
#include <memory>

#include "engine/services/DeliveryMode.h"
#include "engine/services/consent/ConsentConfig.h"
#include "engine/services/consent/ConsentSdk.h"
#include "engine/services/consent/ConsentSimulation.h"

namespace engine::consent {

// The consent SDK of this platform. An update places the user by the configured region (or, for
// a listed test device, by the debug geography): inside the EEA consent is Required until a
// form's choice (or an earlier run's) makes it Obtained; outside, and for users tagged under
// age, it is NotRequired. Callbacks come on the SDK's own thread, or from Pump() in synchronous
// mode. Every call is recorded.
class SimulatedConsentSdk final : public ConsentSdk {
public:
    explicit SimulatedConsentSdk(ConsentConfig config = {}, DeliveryMode mode = DeliveryMode::OwnThread);
    // Drops every callback not yet delivered. Not from one of the SDK's own callbacks.
    ~SimulatedConsentSdk() override;
    SimulatedConsentSdk(const SimulatedConsentSdk&) = delete;
    SimulatedConsentSdk& operator=(const SimulatedConsentSdk&) = delete;

    static std::unique_ptr<SimulatedConsentSdk> FromFile(const std::filesystem::path& file,
                                                         DeliveryMode mode = DeliveryMode::OwnThread);

    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  std::function<void(std::optional<FormError>)> done) override;
    bool IsConsentFormAvailable() const override { return core->FormAvailable(); }
    ConsentState GetConsentStatus() const override { return core->Status(); }
    bool CanRequestAds() const override;
    void LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) override;
    void Reset() override { core->Reset(); }

    // The delivery of this SDK's callbacks (the frame loop pumps it in synchronous mode).
    CallbackScheduler& Scheduler() { return core->Scheduler(); }
    int Pump(double realSeconds) { return core->Scheduler().Pump(realSeconds); }
    bool WaitUntilIdle(double timeoutSeconds) { return core->Scheduler().WaitUntilIdle(timeoutSeconds); }
    const CallLog& Calls() const { return core->Calls(); }
    ConsentConfig Config() const { return core->Config(); }
    // Changes the answers from now on (a test's next run, another user's choice).
    void SetConfig(ConsentConfig config) { core->SetConfig(std::move(config)); }
    bool UserConsented() const { return core->UserConsented(); }

    // The consent form while it is on screen (for a window that draws it), and a person's
    // choice in it; see ConsentSimulation.
    using ShownForm = ConsentSimulation::ShownForm;
    std::optional<ShownForm> FormOnScreen() const { return core->FormOnScreen(); }
    bool AnswerForm(ConsentConfig::Choice choice) { return core->AnswerForm(choice); }
    void WaitForPerson(bool on) { core->WaitForPerson(on); }

private:
    std::shared_ptr<ConsentSimulation> core;
};

}  // namespace engine::consent
