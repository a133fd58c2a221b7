#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/services/CallLog.h"
#include "engine/services/CallbackScheduler.h"
#include "engine/services/consent/ConsentConfig.h"
#include "engine/services/consent/ConsentForm.h"
#include "engine/services/consent/ConsentRequestParameters.h"
#include "engine/services/consent/ConsentState.h"

namespace engine::consent {

// The shared core of the simulated consent SDK: its configuration, the user's consent state,
// the delivery scheduler and the call log. Safe from any thread.
class ConsentSimulation : public std::enable_shared_from_this<ConsentSimulation> {
public:
    ConsentSimulation(ConsentConfig config, DeliveryMode mode);
    void Shutdown() { scheduler.Stop(); }

    CallbackScheduler& Scheduler() { return scheduler; }
    CallLog& Calls() { return calls; }
    const CallLog& Calls() const { return calls; }
    ConsentConfig Config() const;
    void SetConfig(ConsentConfig value);

    void Update(const ConsentRequestParameters& parameters, std::function<void(std::optional<FormError>)> done);
    bool FormAvailable() const;
    ConsentState Status() const;
    void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done);
    // The user's answer to a shown form, applied when they have decided; the error, if any,
    // goes to the form's dismissal.
    std::optional<FormError> Decide();
    void Reset();
    // Whether the last choice made in a form was consent (Accept).
    bool UserConsented() const;

private:
    mutable std::mutex mutex;
    ConsentConfig config;
    ConsentState status = ConsentState::Unknown;
    bool formAvailable = false;
    bool consented = false;
    CallLog calls;
    CallbackScheduler scheduler;  // last: stopped and destroyed first
};

}  // namespace engine::consent
