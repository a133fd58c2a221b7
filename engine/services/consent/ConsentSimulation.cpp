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
    if (testDevice && debug.debugGeography != DebugGeography::Disabled)
        eea = debug.debugGeography == DebugGeography::EEA;
    const bool underAge = parameters.tagForUnderAgeOfConsent;

    scheduler.Schedule(c.updateLatencySeconds, [self = shared_from_this(), eea, underAge, done = std::move(done)] {
        std::optional<FormError> error;
        {
            std::lock_guard lock(self->mutex);
            const ConsentConfig& cfg = self->config;
            if (cfg.updateError) {
                error = cfg.updateError;
            } else if (underAge) {
                // No consent form is shown to users under the age of consent.
                self->status = ConsentState::NotRequired;
                self->formAvailable = false;
            } else if (eea) {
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
            std::lock_guard lock(self->mutex);
            if (self->config.formLoadError) error = self->config.formLoadError;
            else if (!self->formAvailable) error = FormError{FormError::InvalidOperation, "No available form can be built."};
        }
        if (!done) return;
        if (error) done(nullptr, error);
        else done(std::make_shared<SimulatedConsentForm>(self), std::nullopt);
    });
}

std::optional<FormError> ConsentSimulation::Decide() {
    std::lock_guard lock(mutex);
    switch (config.userChoice) {
        case ConsentConfig::Choice::Accept:
            status = ConsentState::Obtained;
            consented = true;
            return std::nullopt;
        case ConsentConfig::Choice::Reject:
            status = ConsentState::Obtained;
            consented = false;
            return std::nullopt;
        case ConsentConfig::Choice::Error: break;
    }
    return config.showError;
}

void ConsentSimulation::Reset() {
    calls.Record("ConsentInformation.Reset");
    std::lock_guard lock(mutex);
    status = ConsentState::Unknown;
    formAvailable = false;
    consented = false;
    config.previousStatus = ConsentState::Unknown;
}

}  // namespace engine::consent
