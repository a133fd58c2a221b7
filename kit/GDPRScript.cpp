#include "kit/GDPRScript.h"

#include <functional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/services/consent/ConsentSdk.h"
#include "kit/AdController.h"
#include "kit/KitServices.h"

namespace kit {

using Form = engine::consent::ConsentForm;
using engine::consent::ConsentState;
using engine::consent::FormError;

// What the consent answers work on. Shared by the pending callbacks, so that it outlives the
// component when the logo scene is left while an answer is still due.
struct GDPRScript::Flow : std::enable_shared_from_this<GDPRScript::Flow> {
    std::shared_ptr<Form> consentForm;  // main thread only

    // Wraps a handler so that the SDK's thread only posts it to the main thread.
    template <class... A>
    auto OnMain(void (Flow::*handle)(A...)) {
        return [self = shared_from_this(), handle](A... args) {
            engine::MainThreadQueue::Post(
                [self, handle, args...]() mutable { ((*self).*handle)(std::move(args)...); });
        };
    }

    static void InitializeAds() {
        if (AdController* c = AdController::instance.Get()) c->InitializeAds();
    }

    static void LogError(const std::optional<FormError>&) {
        // The error's type name only: the SDK's code and message stay out of the log.
        engine::Log::Error(FormError::TypeName);
    }

    void OnConsentInfoUpdated(std::optional<FormError> error) {
        if (error) {
            LogError(error);
            InitializeAds();
            return;
        }
        if (KitServices::Consent().IsConsentFormAvailable()) LoadConsentForm();
    }

    void LoadConsentForm() { KitServices::Consent().LoadConsentForm(OnMain(&Flow::OnLoadConsentForm)); }

    void OnLoadConsentForm(std::shared_ptr<Form> form, std::optional<FormError> error) {
        if (error || !form) {
            LogError(error);
            InitializeAds();
            return;
        }
        consentForm = std::move(form);
        if (KitServices::Consent().GetConsentStatus() == ConsentState::Required)
            consentForm->Show(OnMain(&Flow::OnShowForm));
    }

    void OnShowForm(std::optional<FormError> error) {
        if (error) {
            LogError(error);
            return;
        }
        LoadConsentForm();
        InitializeAds();
    }
};

engine::consent::ConsentRequestParameters GDPRScript::RequestParameters() const {
    engine::consent::ConsentRequestParameters parameters;
    parameters.consentDebugSettings.debugGeography = engine::consent::DebugGeography::EEA;
    parameters.consentDebugSettings.testDeviceHashedIds = {testDeviceHashedId};
    parameters.tagForUnderAgeOfConsent = false;
    return parameters;
}

std::shared_ptr<engine::consent::ConsentForm> GDPRScript::ConsentForm() const { return flow ? flow->consentForm : nullptr; }

void GDPRScript::Start() {
    flow = std::make_shared<Flow>();
    const auto parameters = RequestParameters();
    engine::Log::Info(std::string("ccc") + engine::consent::ConsentDebugSettings::TypeName);
    KitServices::Consent().RequestConsentInfoUpdate(parameters, flow->OnMain(&Flow::OnConsentInfoUpdated));
}

}  // namespace kit
