#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/consent/ConsentState.h"
#include "engine/services/consent/FormError.h"

namespace engine::consent {

// How the simulated consent SDK answers: read from assets/services/consent.json. Times in real
// seconds. Absent members keep the defaults; wrong ones are logged ("consent configuration
// <file>: ...") and keep them too.
struct ConsentConfig {
    enum class Region { EEA, NotEEA };
    enum class Choice {
        Accept,  // the user consents: Obtained
        Reject,  // the user declines: Obtained too (a choice was made)
        Error,   // the form fails: its dismissal reports showError
    };

    std::string deviceHashedId = "SIMULATED0DEVICE0HASHED0ID000000";  // what test-device lists name
    Region region = Region::EEA;  // where the device really is
    // The status an earlier run left: Obtained makes an EEA update answer Obtained.
    ConsentState previousStatus = ConsentState::Unknown;
    bool formConfigured = true;            // the publisher set up a consent form
    bool formAvailableOutsideEea = false;  // a form (privacy options) outside the EEA too
    double updateLatencySeconds = 0.4;
    std::optional<FormError> updateError;  // every update fails with it
    double formLoadLatencySeconds = 0.3;
    std::optional<FormError> formLoadError;
    double userDecisionSeconds = 2;        // from Show until the user has chosen
    Choice userChoice = Choice::Accept;
    FormError showError{FormError::InternalError, "The consent form could not be shown."};

    static ConsentConfig Load(const std::filesystem::path& file);
    static ConsentConfig Parse(std::string_view text, std::string_view source);
};

}  // namespace engine::consent
