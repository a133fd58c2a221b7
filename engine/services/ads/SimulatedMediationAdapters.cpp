/*
 * Turns each consent setting into one entry of the simulated SDK's call log and does nothing
 * further with the value. Every setter writes its arguments as text and passes them to Record with
 * a fixed network number from 1 to 8, and Record puts the adapter's name in front.
 */
#include "engine/services/ads/SimulatedMediationAdapters.h"

namespace engine::ads {
namespace {
std::string Flag(bool value) { return value ? "true" : "false"; }
}  // namespace

void SimulatedMediationAdapters::Record(int network, std::string call, std::vector<std::string> values) {
    // Copied, so the name taken below does not depend on the configuration staying unchanged.
    const auto names = core->Config().mediationAdapters;
    // Network numbers start at 1 and the list at 0: network 3 reads names[2]. The list needs an
    // entry for each number passed here, so at least eight.
    values.insert(values.begin(), names[static_cast<std::size_t>(network - 1)]);
    core->Calls().Record("MediationAdapter." + call, std::move(values));
}

void SimulatedMediationAdapters::SetGdprStatus(bool consent, std::string_view consentMessageVersion) {
    Record(1, "SetGdprStatus", {Flag(consent), std::string(consentMessageVersion)});
}

void SimulatedMediationAdapters::AddGdprDataUseConsent(DataUseConsent consent) {
    Record(2, "AddGdprDataUseConsent", {std::to_string(static_cast<int>(consent))});
}

void SimulatedMediationAdapters::SetHasUserConsent(bool consent) { Record(3, "SetHasUserConsent", {Flag(consent)}); }

void SimulatedMediationAdapters::SetConsent(bool consent) { Record(4, "SetConsent", {Flag(consent)}); }

void SimulatedMediationAdapters::UpdateGdprConsent(const std::map<std::string, std::string>& consent) {
    // The map iterates in key order, so the logged pairs are sorted whatever order they were added
    // in.
    std::vector<std::string> values;
    for (const auto& [key, value] : consent) values.push_back(key + "=" + value);
    Record(5, "UpdateGdprConsent", std::move(values));
}

void SimulatedMediationAdapters::SetConsentMetadata(std::string_view key, bool value) {
    Record(6, "SetConsentMetadata", {std::string(key), Flag(value)});
}

void SimulatedMediationAdapters::SetConsentStatus(bool consent) { Record(7, "SetConsentStatus", {Flag(consent)}); }

void SimulatedMediationAdapters::SetGdprConsent(int consent) { Record(8, "SetGdprConsent", {std::to_string(consent)}); }

}  // namespace engine::ads
