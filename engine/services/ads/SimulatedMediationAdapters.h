#pragma once
#include <memory>

#include "engine/services/ads/AdsSimulation.h"
#include "engine/services/ads/MediationAdapters.h"

namespace engine::ads {

// Records each consent call in the SDK's call log as "MediationAdapter.<call>" with the
// adapter's class name (from the configuration's mediationAdapters) and the values.
class SimulatedMediationAdapters final : public MediationAdapters {
public:
    explicit SimulatedMediationAdapters(std::shared_ptr<AdsSimulation> core) : core(std::move(core)) {}

    void SetGdprStatus(bool consent, std::string_view consentMessageVersion) override;
    void AddGdprDataUseConsent(DataUseConsent consent) override;
    void SetHasUserConsent(bool consent) override;
    void SetConsent(bool consent) override;
    void UpdateGdprConsent(const std::map<std::string, std::string>& consent) override;
    void SetConsentMetadata(std::string_view key, bool value) override;
    void SetConsentStatus(bool consent) override;
    void SetGdprConsent(int consent) override;

private:
    void Record(int network, std::string call, std::vector<std::string> values);
    std::shared_ptr<AdsSimulation> core;
};

}  // namespace engine::ads
