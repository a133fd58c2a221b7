/*
 * Plays the consent SDK: an update settles whether consent is required, a load hands out a form,
 * and showing it ends in a choice that changes the status. Work is queued on the scheduler with
 * the configured delays, and its callbacks run from there. One mutex guards the configuration, the
 * status and the form on screen, and it is released before a callback runs so that the callback
 * can call back in. An update has to succeed with a form available before a load can deliver one.
 */
#include "engine/services/consent/ConsentSimulation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/services/consent/SimulatedConsentForm.h"

namespace engine::consent {

ConsentSimulation::ConsentSimulation(ConsentConfig configValue, DeliveryMode mode)
    : config(std::move(configValue)), scheduler(mode, "consent SDK") {}

ConsentConfig ConsentSimulation::Config() const {
    std::lock_guard lock(mutex);
    return config;
}

// Also reaches work already queued: the delay was fixed at the call, but errors are read on
// delivery, so an updateError set during the wait fails that update.
void ConsentSimulation::SetConfig(ConsentConfig value) {
    std::lock_guard lock(mutex);
    config = std::move(value);
}

void ConsentSimulation::Update(const ConsentRequestParameters& parameters,
                               std::function<void(std::optional<FormError>)> done) {
    const auto& debug = parameters.consentDebugSettings;
    std::string ids;
    for (const auto& id : debug.testDeviceHashedIds) ids += (ids.empty() ? "" : " ") + id;
    calls.Record("ConsentInformation.Update", {std::to_string(static_cast<int>(debug.debugGeography)), ids,
                                               parameters.tagForUnderAgeOfConsent ? "true" : "false"});
    const ConsentConfig c = Config();
    const bool testDevice = std::find(debug.testDeviceHashedIds.begin(), debug.testDeviceHashedIds.end(),
                                      c.deviceHashedId) != debug.testDeviceHashedIds.end();
    if (debug.debugGeography != DebugGeography::Disabled && !testDevice)
        Log::Info("consent SDK: the debug geography applies to test devices only; this device's hashed id is " +
                  c.deviceHashedId);
    bool eea = c.region == ConsentConfig::Region::EEA;
    // The debug geography overrides the real region only on a listed device: a device in the EEA
    // with another geography set is treated as outside, while an unlisted one stays inside.
    if (testDevice && debug.debugGeography != DebugGeography::Disabled)
        eea = debug.debugGeography == DebugGeography::EEA;
    const bool underAge = parameters.tagForUnderAgeOfConsent;

    // The shared pointer keeps this object alive until the task has run, so it must itself be
    // owned by a shared_ptr. The region and age answers are those of the call.
    scheduler.Schedule(c.updateLatencySeconds, [self = shared_from_this(), eea, underAge, done = std::move(done)] {
        std::optional<FormError> error;
        {
            std::lock_guard lock(self->mutex);
            const ConsentConfig& cfg = self->config;
            if (cfg.updateError) {
                // A failed update leaves the status and form availability of an earlier one in
                // place.
                error = cfg.updateError;
            } else if (underAge) {
                // No consent form is shown to users under the age of consent.
                self->status = ConsentState::NotRequired;
                self->formAvailable = false;
            } else if (eea) {
                // A choice made in this run or an earlier one is kept, so a repeated update does
                // not fall back to Required.
                const bool earlier = self->status == ConsentState::Obtained || cfg.previousStatus == ConsentState::Obtained;
                self->status = earlier ? ConsentState::Obtained : ConsentState::Required;
                self->formAvailable = cfg.formConfigured;
            } else {
                self->status = ConsentState::NotRequired;
                self->formAvailable = cfg.formConfigured && cfg.formAvailableOutsideEea;
            }
        }
        if (done) done(error);
    });
}

bool ConsentSimulation::FormAvailable() const {
    std::lock_guard lock(mutex);
    return formAvailable;
}

ConsentState ConsentSimulation::Status() const {
    std::lock_guard lock(mutex);
    return status;
}

bool ConsentSimulation::UserConsented() const {
    std::lock_guard lock(mutex);
    return consented;
}

void ConsentSimulation::LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
    calls.Record("ConsentForm.Load");
    const ConsentConfig c = Config();
    scheduler.Schedule(c.formLoadLatencySeconds, [self = shared_from_this(), done = std::move(done)] {
        std::optional<FormError> error;
        {
            // Availability is checked on delivery, so an update that finishes during the wait
            // still counts. A configured load error takes precedence.
            std::lock_guard lock(self->mutex);
            if (self->config.formLoadError) error = self->config.formLoadError;
            else if (!self->formAvailable) error = FormError{FormError::InvalidOperation, "No available form can be built."};
        }
        if (!done) return;
        if (error) done(nullptr, error);
        else done(std::make_shared<SimulatedConsentForm>(self), std::nullopt);
    });
}

// Puts the form up and queues the configured user's choice. Each call makes its own FormUp, whose
// address later tells whether an answer belongs to the form still on screen.
void ConsentSimulation::ShowForm(std::function<void(std::optional<FormError>)> onDismissed) {
    auto form = std::make_shared<FormUp>();
    form->shownAt = scheduler.Now();
    form->onDismissed = std::move(onDismissed);
    const ConsentConfig c = Config();
    bool another;
    {
        std::lock_guard lock(mutex);
        another = formUp != nullptr;
        if (!another) formUp = form;
    }
    // One form at a time is on screen; a second one is refused rather than left unanswered.
    if (another) {
        scheduler.Schedule(0, [form] {
            if (form->onDismissed)
                form->onDismissed(FormError{FormError::InvalidOperation, "Another consent form is on screen."});
        });
        return;
    }
    scheduler.Schedule(c.userDecisionSeconds, [self = shared_from_this(), form, choice = c.userChoice] {
        // Checked when the time is up, not when the form is shown. If a person answers, the form
        // stays up until AnswerForm closes it.
        if (self->personAnswers.load()) return;
        std::optional<FormError> error;
        if (self->Answer(form, choice, error) && form->onDismissed) form->onDismissed(error);
    });
}

// Takes the form down and applies the choice, in one step under the lock. False means this form
// was already closed, so of two competing answers only the first reports a dismissal.
bool ConsentSimulation::Answer(const std::shared_ptr<FormUp>& form, ConsentConfig::Choice choice,
                               std::optional<FormError>& error) {
    std::lock_guard lock(mutex);
    if (formUp != form) return false;
    formUp.reset();
    switch (choice) {
        case ConsentConfig::Choice::Accept:
            status = ConsentState::Obtained;
            consented = true;
            return true;
        case ConsentConfig::Choice::Reject:
            status = ConsentState::Obtained;
            // Declining also ends in Obtained; only this flag tells the two choices apart.
            consented = false;
            return true;
        case ConsentConfig::Choice::Error: break;
    }
    // Reached for Error alone: the form is closed but status and consent stay as they were.
    error = config.showError;
    return true;
}

std::optional<ConsentSimulation::ShownForm> ConsentSimulation::FormOnScreen() const {
    std::lock_guard lock(mutex);
    if (!formUp) return std::nullopt;
    // Offers just the two choices AnswerForm accepts.
    return ShownForm{scheduler.Now() - formUp->shownAt, {ConsentConfig::Choice::Accept, ConsentConfig::Choice::Reject}};
}

// Answers for a person in place of the timed choice. False when no form is up, when the choice is
// Error, or when the form closed between the lookup and Answer.
bool ConsentSimulation::AnswerForm(ConsentConfig::Choice choice) {
    if (choice == ConsentConfig::Choice::Error) return false;
    std::shared_ptr<FormUp> form;
    {
        std::lock_guard lock(mutex);
        form = formUp;
    }
    if (!form) return false;
    calls.Record("ConsentForm.Answer", {choice == ConsentConfig::Choice::Accept ? "Accept" : "Reject"});
    std::optional<FormError> error;
    if (!Answer(form, choice, error)) return false;
    // Queued even without a delay, so the callback runs from the scheduler and not inside the
    // caller's own call.
    scheduler.Schedule(0, [form, error] {
        if (form->onDismissed) form->onDismissed(error);
    });
    return true;
}

void ConsentSimulation::Reset() {
    calls.Record("ConsentInformation.Reset");
    std::lock_guard lock(mutex);
    status = ConsentState::Unknown;
    formAvailable = false;
    consented = false;
    // Without this the next EEA update could answer Obtained again from the configured earlier
    // run.
    config.previousStatus = ConsentState::Unknown;
}

}  // namespace engine::consent
