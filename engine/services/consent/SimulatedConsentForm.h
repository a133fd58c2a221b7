#pragma once
#include <atomic>
#include <memory>

#include "engine/services/consent/ConsentForm.h"
#include "engine/services/consent/ConsentSimulation.h"

namespace engine::consent {

// A form of the simulated consent SDK: shown, the user takes the configured time and makes the
// configured choice; a second Show fails.
class SimulatedConsentForm final : public ConsentForm {
public:
    explicit SimulatedConsentForm(std::shared_ptr<ConsentSimulation> core) : core(std::move(core)) {}
    void Show(std::function<void(std::optional<FormError>)> onDismissed) override;

private:
    std::shared_ptr<ConsentSimulation> core;
    std::atomic<bool> shown{false};
};

}  // namespace engine::consent
