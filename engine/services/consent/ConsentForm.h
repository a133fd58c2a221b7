#pragma once
#include <functional>
#include <optional>

#include "engine/services/consent/FormError.h"

namespace engine::consent {

// A loaded consent form; it can be shown once.
class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // onDismissed runs once on the SDK's delivery thread when the user has closed the form, with
    // an error when it could not be shown.
    virtual void Show(std::function<void(std::optional<FormError>)> onDismissed) = 0;
};

}  // namespace engine::consent
