#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
    // A form is up from Show until it is answered: by the simulated user after the configured
    // time with the configured choice, or sooner by a person through AnswerForm. The dismissal
    // runs once, with the error of the answer, if any.
    void ShowForm(std::function<void(std::optional<FormError>)> onDismissed);
    struct ShownForm {
        double secondsShown = 0;  // the SDK clock's seconds since Show
        std::vector<ConsentConfig::Choice> choices;
    };
    std::optional<ShownForm> FormOnScreen() const;
    // A person's answer to the form on screen (Accept or Reject); its dismissal is delivered as
    // the SDK's callbacks are. False when no form is up or the choice is not one it offers.
    bool AnswerForm(ConsentConfig::Choice choice);
    // On: a shown form waits for AnswerForm (a person at a window) instead of the simulated
    // user's timed choice.
    void WaitForPerson(bool on) { personAnswers.store(on); }
    void Reset();
    // Whether the last choice made in a form was consent (Accept).
    bool UserConsented() const;

private:
    struct FormUp {
        double shownAt = 0;
        std::function<void(std::optional<FormError>)> onDismissed;
    };
    // Applies the choice of the form still up; false (nothing applied) once it was answered.
    bool Answer(const std::shared_ptr<FormUp>& form, ConsentConfig::Choice choice, std::optional<FormError>& error);

    mutable std::mutex mutex;
    std::shared_ptr<FormUp> formUp;
    std::atomic<bool> personAnswers{false};
    ConsentConfig config;
    ConsentState status = ConsentState::Unknown;
    bool formAvailable = false;
    bool consented = false;
    CallLog calls;
    CallbackScheduler scheduler;  // last: stopped and destroyed first
};

}  // namespace engine::consent
