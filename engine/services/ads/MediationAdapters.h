#pragma once
#include <map>
#include <string>
#include <string_view>

namespace engine::ads {

// The consent calls of the eight mediation adapters, one call per adapter, numbered as the
// adapters are (network 1 to 8).
class MediationAdapters {
public:
    enum class DataUseConsent { NonBehavioral = 0, Behavioral = 1 };

    virtual ~MediationAdapters() = default;
    virtual void SetGdprStatus(bool consent, std::string_view consentMessageVersion) = 0;  // network 1
    virtual void AddGdprDataUseConsent(DataUseConsent consent) = 0;                        // network 2
    virtual void SetHasUserConsent(bool consent) = 0;                                      // network 3
    virtual void SetConsent(bool consent) = 0;                                             // network 4
    virtual void UpdateGdprConsent(const std::map<std::string, std::string>& consent) = 0; // network 5
    virtual void SetConsentMetadata(std::string_view key, bool value) = 0;                 // network 6
    virtual void SetConsentStatus(bool consent) = 0;                                       // network 7
    virtual void SetGdprConsent(int consent) = 0;                                          // network 8
};

}  // namespace engine::ads
