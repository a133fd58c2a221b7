#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "engine/services/consent/ConsentForm.h"
#include "engine/services/consent/ConsentRequestParameters.h"
#include "engine/services/consent/ConsentState.h"
#include "engine/services/consent/FormError.h"

namespace engine::consent {

// The consent SDK of the ads vendor. Callbacks come later, once each, on the SDK's delivery
// thread. Safe from any thread.
class ConsentSdk {
public:
    virtual ~ConsentSdk() = default;

    // Asks for this user's consent information; done gets an error or nothing.
    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          std::function<void(std::optional<FormError>)> done) = 0;
    // Valid after a successful update.
    virtual bool IsConsentFormAvailable() const = 0;
    virtual ConsentState GetConsentStatus() const = 0;
    // NotRequired or Obtained.
    virtual bool CanRequestAds() const = 0;
    // done gets a form and no error, or no form and the error.
    virtual void LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) = 0;
    // Forgets the consent information (testing).
    virtual void Reset() = 0;
};

}  // namespace engine::consent
