/*
 * Forwards the consent calls to one shared ConsentSimulation, which holds the state, so this class
 * adds only the rule for when ads may be requested.
 */
#include "engine/services/consent/SimulatedConsentSdk.h"

namespace engine::consent {

SimulatedConsentSdk::SimulatedConsentSdk(ConsentConfig config, DeliveryMode mode)
    : core(std::make_shared<ConsentSimulation>(std::move(config), mode)) {}

// A SimulatedConsentForm shares ownership of the core and can outlive this object, so the
// scheduler is stopped here and not left to the core's destructor.
SimulatedConsentSdk::~SimulatedConsentSdk() { core->Shutdown(); }

std::unique_ptr<SimulatedConsentSdk> SimulatedConsentSdk::FromFile(const std::filesystem::path& file, DeliveryMode mode) {
    return std::make_unique<SimulatedConsentSdk>(ConsentConfig::Load(file), mode);
}

void SimulatedConsentSdk::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                                   std::function<void(std::optional<FormError>)> done) {
    core->Update(parameters, std::move(done));
}

bool SimulatedConsentSdk::CanRequestAds() const {
    // Read once, so both comparisons judge the same state.
    const auto status = core->Status();
    return status == ConsentState::NotRequired || status == ConsentState::Obtained;
}

void SimulatedConsentSdk::LoadConsentForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
    core->LoadForm(std::move(done));
}

}  // namespace engine::consent
